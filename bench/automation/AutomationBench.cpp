// Cost of a late-bound call through the type library against the direct call it ends in
// (the anchor), and of taking a page's document through the automation objects against
// reading the page model directly (the anchor for the document road).
#include <benchmark/benchmark.h>

#include "HtmlDocumentObject.h"
#include "automation/ComDocumentSource.h"
#include "automation/IdleListFlashServices.h"
#include "automation/ListFlash.h"
#include "scan/HtmlPage.h"

namespace {

using com::Variant;

// Builds n distinct URLs, movie0.swf up to movie(n-1).swf, so no entry repeats an earlier one.
com::SafeArray Movies(int n) {
  com::SafeArray a;
  for (int i = 0; i < n; ++i)
    a.Elements.push_back(Variant::FromString("http://host/dir/movie" + std::to_string(i) + ".swf"));
  return a;
}

void BM_DirectScannew(benchmark::State& state) {
  // With false, StartCompanionIfNeeded answers false and scannew stays off its notice path; both
  // scannew benchmarks use this setting, so their times differ by the call road alone.
  automation::IdleListFlashServices services(false);
  const auto collation = platform::MakeCollation("en_US");
  automation::ListFlashModule module(services, *collation);
  auto object = com::ComPtr<automation::IListFlash>::Attach(automation::TListFlash::Create(module));
  // The list is built once before the loop, so the timing holds the call and not the making of up
  // to 50 strings.
  const Variant urls(Movies(static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(object->scannew(urls, nullptr));
}
BENCHMARK(BM_DirectScannew)->Arg(1)->Arg(50);

void BM_LateBoundScannew(benchmark::State& state) {
  automation::IdleListFlashServices services(false);
  const auto collation = platform::MakeCollation("en_US");
  automation::ListFlashModule module(services, *collation);
  auto object = com::ComPtr<automation::IListFlash>::Attach(automation::TListFlash::Create(module));
  // Same arguments in the same order as the direct call. The cast gives the null pointer its type,
  // so the Variant is made from an IDispatch pointer.
  const std::vector<Variant> args{Variant(Movies(static_cast<int>(state.range(0)))),
                                  Variant(static_cast<com::IDispatch*>(nullptr))};
  for (auto _ : state) benchmark::DoNotOptimize(com::InvokeMethod(object.Get(), "scannew", args));
}
BENCHMARK(BM_LateBoundScannew)->Arg(1)->Arg(50);

// The page holds 200 movies, m0.swf to m199.swf, each behind a paragraph, so ReadMovies also meets
// elements that are not objects.
std::shared_ptr<scan::THtmlPage> BigPage() {
  std::string html = "<html><body>";
  for (int i = 0; i < 200; ++i)
    html += "<p>text</p><object type=\"application/x-shockwave-flash\" data=\"m" +
            std::to_string(i) + ".swf\"></object>";
  return scan::THtmlPage::FromText(html + "</body></html>", "http://host/dir/page.html");
}

// Reads every movie of the page from a document model.
std::size_t ReadMovies(const scan::THtmlDocument& doc) {
  std::size_t total = 0;
  auto all = doc.All();
  for (int i = 0; i < all->Length(); ++i) {
    auto object = all->Item(i)->AsElement()->AsObjectElement();
    // Each step down to the player may give null, as it does for a paragraph, and a null simply
    // adds nothing to the total.
    auto control = object ? object->Object() : nullptr;
    if (auto player = control ? control->AsFlashPlayer() : nullptr) total += player->Movie().size();
  }
  return total + doc.Location().size();
}

void BM_PageModelDirect(benchmark::State& state) {
  // Parsing happens here, outside the timed loop.
  auto page = BigPage();
  for (auto _ : state) benchmark::DoNotOptimize(ReadMovies(*page));
}
BENCHMARK(BM_PageModelDirect);

void BM_PageModelThroughAutomationObjects(benchmark::State& state) {
  auto object = host::CreateHtmlDocumentObject(BigPage());
  for (auto _ : state) {
    // The source and its document are made anew in every pass, so this time includes taking the
    // document as well as reading it.
    auto doc = automation::ComDocumentSource(object.Get()).GetDocument();
    benchmark::DoNotOptimize(ReadMovies(*doc));
  }
}
BENCHMARK(BM_PageModelThroughAutomationObjects);

}  // namespace

BENCHMARK_MAIN();
