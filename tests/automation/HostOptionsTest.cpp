// The host's command line.
#include "HostOptions.h"

#include <gtest/gtest.h>

namespace host {
namespace {

// Repeated --movie options add up in the order given, while --save takes no value: the
// --screenshot after it is read as the next option.
TEST(HostOptionsTest, OpenTakesPagesThenOptions) {
  const HostOptions o =
      ParseHostOptions({"open", "a.html", "b.html", "--method", "scannew", "--movie",
                        "http://x/1.swf", "--movie", "2.swf", "--url", "http://h/p.html", "--tick",
                        "1,3", "--save", "--screenshot", "w.png", "--urls-as", "object"});
  EXPECT_EQ(o.Pages, (std::vector<std::string>{"a.html", "b.html"}));
  EXPECT_EQ(o.Method, "scannew");
  EXPECT_EQ(o.Movies, (std::vector<std::string>{"http://x/1.swf", "2.swf"}));
  EXPECT_EQ(o.Url, "http://h/p.html");
  EXPECT_EQ(o.Tick, "1,3");
  EXPECT_TRUE(o.Save);
  EXPECT_EQ(o.Screenshot, "w.png");
  EXPECT_EQ(o.Urls, UrlsKind::kObject);
  // Without --method the host falls back to dealdoc.
  EXPECT_EQ(ParseHostOptions({"open", "a.html"}).Method, "dealdoc");
}

TEST(HostOptionsTest, CategoryStepsForTheWindow) {
  const HostOptions o =
      ParseHostOptions({"open", "a.html", "--category", "5", "--add-category", "Cartoon",
                        "--category-folder", "/tmp/c", "--delete-category", "6"});
  EXPECT_EQ(o.Category, "5");
  EXPECT_EQ(o.AddCategory, "Cartoon");
  EXPECT_EQ(o.CategoryFolder, "/tmp/c");
  EXPECT_EQ(o.DeleteCategory, "6");
  // A folder makes sense only for a category being added, so --category-folder without
  // --add-category is refused.
  EXPECT_THROW(ParseHostOptions({"open", "a.html", "--category-folder", "/x"}), EUsage);
  EXPECT_THROW(ParseHostOptions({"open", "a.html", "--add-category"}), EUsage);
}

// Covers a missing or unknown command, open without a page, unknown values and options, an option
// without its value, and an option of open given to register.
TEST(HostOptionsTest, MistakesAreUsageErrors) {
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"play"},
      {"open"},
      {"open", "--save"},
      {"open", "a.html", "--method", "scanall"},
      {"open", "a.html", "--movie"},
      {"open", "a.html", "--urls-as", "list"},
      {"open", "a.html", "--bogus"},
      {"register", "--save"},
  };
  // The printed size only narrows a failure down, since several cases have the same length.
  for (const auto& args : bad) EXPECT_THROW(ParseHostOptions(args), EUsage) << args.size();
  EXPECT_EQ(ParseHostOptions({"unregister", "--module", "/m.so"}).Module, "/m.so");
}

// Help is found at any of the tried positions, even after "play", which alone is a usage error.
TEST(HostOptionsTest, HelpWinsOverEverythingElse) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"-h"}, {"open", "a.html", "--help"}, {"play", "--help"}})
    EXPECT_EQ(ParseHostOptions(args).Command, "help") << args.size();
}

}  // namespace
}  // namespace host
