// moviromenu-scan PAGE [--url ADDRESS]: prints the absolute addresses of the Flash movies of
// an HTML page, one per line, in the order the movie list holds them.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "platform/FileSystem.h"
#include "platform/posix/PosixServices.h"
#include "scan/FlashUrls.h"
#include "scan/PageFile.h"
#include "scan/ScanDocument.h"
#include "scan/ScanError.h"

namespace {

constexpr const char* kUsage = "usage: moviromenu-scan PAGE [--url ADDRESS]\n";

// A message on one line, whatever the texts it quotes contain.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::string> page;
  std::optional<std::string> address;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--url") {
      if (i + 1 >= argc || address) {
        std::fputs(kUsage, stderr);
        return 2;
      }
      address = argv[++i];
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
    scan::TFlashUrls urls(system.Collation);
    scan::ScanDocument(*document, urls);
    for (const std::string& url : urls) {
      std::fwrite(url.data(), 1, url.size(), stdout);
      std::fputc('\n', stdout);
    }
    if (std::fflush(stdout) != 0) {
      std::fputs("moviromenu-scan: cannot write the list\n", stderr);
      return 1;
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "moviromenu-scan: %s\n", OneLine(e.what()).c_str());
    return 1;
  }
}
