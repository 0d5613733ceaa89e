// Page files: reading through the file services, errors that name the file, file addresses.
#include "scan/PageFile.h"

#include <gtest/gtest.h>

#include "platform/doubles/MemFileSystem.h"
#include "scan/ScanError.h"

namespace scan {
namespace {

// Stores small pages in an in-memory file system and loads them back through LoadHtmlFile,
// checking the address each page gets. The remaining tests cover the error for a missing file and
// the conversion of paths to file addresses.
void Put(platform::FileSystem& fs, const std::string& path, const std::string& bytes) {
  platform::WriteWholeFile(fs, path, bytes.data(), bytes.size());
}

TEST(PageFileTest, LoadsAPageWithItsAddress) {
  platform::MemFileSystem fs;
  Put(fs, "/pages/a b.html", "<object type=application/x-shockwave-flash data=m.swf></object>");
  auto page = LoadHtmlFile(fs, "/pages/a b.html");
  EXPECT_EQ(page->Location(), "file:///pages/a%20b.html");
  // An address given by the caller replaces the one derived from the path.
  EXPECT_EQ(LoadHtmlFile(fs, "/pages/a b.html", std::string("http://h/x.html"))->Location(),
            "http://h/x.html");
}

TEST(PageFileTest, MissingFileIsAnErrorNamingIt) {
  platform::MemFileSystem fs;
  try {
    LoadHtmlFile(fs, "/nowhere/page.html");
    FAIL() << "no error";
  } catch (const EScanError& e) {
    EXPECT_NE(std::string(e.what()).find("/nowhere/page.html"), std::string::npos) << e.what();
    // Failure result codes have the top bit set, so they are negative as signed numbers.
    EXPECT_LT(e.HResult(), 0);
  }
}

TEST(PageFileTest, FileUrls) {
  EXPECT_EQ(FileUrlFromPath("/home/u/page.html"), "file:///home/u/page.html");
  // 文 is three bytes in UTF-8, each escaped separately. A raw # or ? would start a fragment or
  // query, and a raw % an escape.
  EXPECT_EQ(FileUrlFromPath("/tmp/文 #?%.html"), "file:///tmp/%E6%96%87%20%23%3F%25.html");
  EXPECT_EQ(FileUrlFromPath("C:/Pages/a.html"), "file:///C:/Pages/a.html");
}

}  // namespace
}  // namespace scan
