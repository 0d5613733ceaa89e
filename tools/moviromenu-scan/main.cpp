// moviromenu-scan PAGE [--url ADDRESS] [--model]: prints the absolute addresses of the Flash
// movies of an HTML page, one per line, in the order the movie list holds them; with --model,
// the parsed elements of the page instead, as a page model file (tools/page-model), for the
// programs that offer the page without a parser of their own.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "PageModel.h"
#include "platform/FileSystem.h"
#include "platform/posix/PosixServices.h"
#include "scan/FlashUrls.h"
#include "scan/PageFile.h"
#include "scan/ScanDocument.h"
#include "scan/ScanError.h"

namespace {

constexpr const char* kUsage = "usage: moviromenu-scan PAGE [--url ADDRESS] [--model]\n";

// A message on one line, whatever the texts it quotes contain.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

// The elements of the page as the scan sees them, in document order.
pagemodel::TPageModel ModelOf(const scan::THtmlPage& page) {
  pagemodel::TPageModel model;
  model.Location = page.Location();
  const auto all = page.All();
  const int32_t length = all->Length();
  for (int32_t i = 0; i < length; ++i) {
    const auto element = all->Item(i)->AsElement();
    pagemodel::TPageEntry entry;
    entry.Tag = page.TagName(i);
    const auto object = element ? element->AsObjectElement() : nullptr;
    const auto control = object ? object->Object() : nullptr;
    const auto player = control ? control->AsFlashPlayer() : nullptr;
    if (player) {
      entry.Kind = pagemodel::TEntryKind::kFlash;
      entry.Movie = player->Movie();
    } else if (control) {
      entry.Kind = pagemodel::TEntryKind::kOtherControl;
    } else if (object) {
      entry.Kind = pagemodel::TEntryKind::kObject;
    }
    model.Entries.push_back(std::move(entry));
  }
  return model;
}

bool WriteOut(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) == 0) return true;
  std::fputs("moviromenu-scan: cannot write the list\n", stderr);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::string> page;
  std::optional<std::string> address;
  bool model = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--url") {
      if (i + 1 >= argc || address) {
        std::fputs(kUsage, stderr);
        return 2;
      }
      address = argv[++i];
    } else if (arg == "--model") {
      model = true;
    } else if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (!page && (arg.empty() || arg[0] != '-' || arg == "-")) {
      page = std::string(arg);
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (!page) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  try {
    const platform::Services system = platform::PosixServices(platform::IdleTimers());
    const auto document = scan::LoadHtmlFile(system.Files, *page, address);
    if (model) return WriteOut(pagemodel::WritePageModel(ModelOf(*document))) ? 0 : 1;
    scan::TFlashUrls urls(system.Collation);
    scan::ScanDocument(*document, urls);
    std::string list;
    for (const std::string& url : urls) list += url + '\n';
    return WriteOut(list) ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "moviromenu-scan: %s\n", OneLine(e.what()).c_str());
    return 1;
  }
}
