// Scanning a generated 5 MB page (decode, bound, parse, walk, resolve) against the anchor:
// gumbo's own parse of the same bytes. The figure of interest is BM_ScanPage / BM_GumboParse.
#include <benchmark/benchmark.h>
#include <gumbo.h>

#include <string>

#include "scan/FlashUrls.h"
#include "scan/HtmlPage.h"
#include "scan/ScanDocument.h"

namespace {

// An ordinary-looking page: text, links, tables, lists, scripts, comments, and a Flash
// movie every few blocks, some of them repeated.
const std::string& Page() {
  // Built on the first call and kept, so all three benchmarks work on the same bytes. Each takes
  // the reference before its timed loop, which keeps the building out of the figures.
  static const std::string page = [] {
    std::string s =
        "<!DOCTYPE html><html><head><meta charset=utf-8><title>Bench</title>"
        "<style>body{font:12px sans-serif}</style></head><body>";
    int i = 0;
    // The size is tested only between blocks, so the page ends up to one block past 5,242,880
    // bytes, plus the closing tags.
    while (s.size() < 5u << 20) {
      const std::string n = std::to_string(i);
      s += "<div class=\"item\" id=\"i" + n + "\"><h2>Title " + n +
           "</h2><p>Some text with <a href=\"/page/" + n +
           ".html\">a link</a> and <b>bold</b>, "
           "&amp; entities &lt;here&gt;. Ünïcødé 文字 text.</p><ul><li>one<li>two<li>three</ul>"
           "<table><tr><td>cell</td><td><img src=\"i" +
           n +
           ".png\" alt=\"\"></td></tr></table>"
           "<!-- comment " +
           n + " --><script>var x" + n + " = '<b>' + 1;</script>";
      // i is a multiple of 4 here, so i % 400 gives the 100 names m0, m4 to m396; block 400 names
      // m0 again, and repeats go on from there.
      if (i % 4 == 0) {
        s += "<object classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\" width=400 "
             "height=300><param name=\"movie\" value=\"movies/m" +
             std::to_string(i % 400) +
             ".swf?x=1\"><param name=quality value=high><embed src=\"e.swf\"></object>";
      }
      s += "</div>\n";
      ++i;
    }
    return s + "</body></html>";
  }();
  return page;
}

void BM_GumboParse(benchmark::State& state) {
  const std::string& page = Page();
  for (auto _ : state) {
    GumboOutput* out = gumbo_parse_with_options(&kGumboDefaultOptions, page.data(), page.size());
    benchmark::DoNotOptimize(out->root);
    // Freed inside the loop, so the figure covers tearing down the tree as well as building it.
    // The options must be those of the parse, as they carry the allocator.
    gumbo_destroy_output(&kGumboDefaultOptions, out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_GumboParse)->Unit(benchmark::kMillisecond);

void BM_GumboParseNoErrors(benchmark::State& state) {
  const std::string& page = Page();
  GumboOptions options = kGumboDefaultOptions;
  // The default of -1 records parse errors without limit; 0 records none, so the gap to
  // BM_GumboParse is the cost of collecting them.
  options.max_errors = 0;
  for (auto _ : state) {
    GumboOutput* out = gumbo_parse_with_options(&options, page.data(), page.size());
    benchmark::DoNotOptimize(out->root);
    gumbo_destroy_output(&options, out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_GumboParseNoErrors)->Unit(benchmark::kMillisecond);

void BM_ScanPage(benchmark::State& state) {
  const std::string& page = Page();
  auto collation = platform::MakeCollation("en_US");
  size_t movies = 0;
  for (auto _ : state) {
    // A fresh list for each pass; one kept across passes would already hold the movies of the scan
    // before.
    scan::TFlashUrls urls(*collation);
    auto doc = scan::THtmlPage::FromBytes(page, "http://host/dir/page.html");
    scan::ScanDocument(*doc, urls);
    // Assigned, not summed, so the counter shows the movies of one page however many passes run.
    movies = urls.size();
  }
  state.counters["movies"] = static_cast<double>(movies);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ScanPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
