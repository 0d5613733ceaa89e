// Parsing the host's command line.
#include "HostOptions.h"

namespace host {

const char* const kUsage =
    "usage: moviromenu open PAGE [PAGE...] [--url ADDRESS] [--method dealdoc|scan|scannew]\n"
    "                  [--movie URL]... [--urls-as array|string|number|object]\n"
    "                  [--tick all|N,...] [--save] [--screenshot FILE]\n"
    "                  [--category ID] [--add-category NAME [--category-folder PATH]]\n"
    "                  [--delete-category ID]\n"
    "       moviromenu register [--module PATH]\n"
    "       moviromenu unregister [--module PATH]\n"
    "       moviromenu --help\n"
    "Plays the browser's part for the moviromenu module: registers it, or loads each PAGE,\n"
    "creates mycom.ListFlash and calls its method with the page's document. Without a\n"
    "display the window runs offscreen; --tick, --save and --screenshot drive it.\n";

// Works in fixed stages: a help request, the command, the pages (for open only), then the options.
// Whatever does not fit raises EUsage, which main turns into the message, the usage text and exit
// code 2.
HostOptions ParseHostOptions(const std::vector<std::string>& args) {
  HostOptions o;
  // Help wins wherever it stands, even where an option's value is expected: "open p.html --tick
  // --help" gives the help command and nothing else is checked.
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      o.Command = "help";
      return o;
    }
  }
  if (args.empty()) throw EUsage("no command given");
  o.Command = args[0];
  if (o.Command != "open" && o.Command != "register" && o.Command != "unregister")
    throw EUsage("unknown command: " + o.Command);
  std::size_t i = 1;
  // Pages must follow the command directly, because the first argument starting with "--" ends
  // them. In "open a.html --save b.html" the second page is refused as an unknown option.
  if (o.Command == "open") {
    while (i < args.size() && args[i].rfind("--", 0) != 0) o.Pages.push_back(args[i++]);
    if (o.Pages.empty()) throw EUsage("open needs a PAGE");
  }
  // Moves the loop's own index onto the value, so that the loop's ++i then steps past it. The
  // value is taken as it stands: "--tick --save" sets Tick to "--save" and leaves Save false.
  auto value = [&](const std::string& option) -> std::string {
    if (i + 1 >= args.size()) throw EUsage(option + " needs a value");
    return args[++i];
  };
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--module") {
      o.Module = value(a);
    } else if (o.Command != "open") {
      // Only --module is tested before this branch, so register and unregister refuse every other
      // option.
      throw EUsage("unknown option for " + o.Command + ": " + a);
    } else if (a == "--url") {
      o.Url = value(a);
    } else if (a == "--method") {
      o.Method = value(a);
      if (o.Method != "dealdoc" && o.Method != "scan" && o.Method != "scannew")
        throw EUsage("unknown method: " + o.Method);
    } else if (a == "--movie") {
      // Repeated --movie options add up in the order given; for the other options with a value the
      // last one wins.
      o.Movies.push_back(value(a));
    } else if (a == "--urls-as") {
      const std::string kind = value(a);
      if (kind == "array")
        o.Urls = UrlsKind::kArray;
      else if (kind == "string")
        o.Urls = UrlsKind::kString;
      else if (kind == "number")
        o.Urls = UrlsKind::kNumber;
      else if (kind == "object")
        o.Urls = UrlsKind::kObject;
      else
        throw EUsage("unknown --urls-as kind: " + kind);
    } else if (a == "--tick") {
      o.Tick = value(a);
    } else if (a == "--save") {
      o.Save = true;
    } else if (a == "--screenshot") {
      o.Screenshot = value(a);
    } else if (a == "--category") {
      o.Category = value(a);
    } else if (a == "--add-category") {
      o.AddCategory = value(a);
    } else if (a == "--category-folder") {
      o.CategoryFolder = value(a);
    } else if (a == "--delete-category") {
      o.DeleteCategory = value(a);
    } else {
      throw EUsage("unknown option: " + a);
    }
  }
  // Checked after the loop so that the two options may come in either order. An empty value counts
  // as not given.
  if (!o.CategoryFolder.empty() && o.AddCategory.empty())
    throw EUsage("--category-folder needs --add-category");
  return o;
}

}  // namespace host
