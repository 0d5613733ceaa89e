// moviro-db dump --filter and find on a collection database as the store creates it.
#include <gtest/gtest.h>

#include "StoreTestSupport.h"
#include "store/AppDao.h"

namespace {

// Creates the database through the store, then reads it with the separate command line tool, so
// both must agree on file layout and password.
TEST(CollectionFilter, DumpAndFindOnTheDefaultCategories) {
  store_test::TempFolder dir;
  const store::TCollectionSettings settings{dir.File("moviro.dat"), "wkp"};
  store::TAppDao app(platform::PosixFileSystem());
  ASSERT_TRUE(app.CreateCollectionDatabase(settings));
  const std::string db = store_test::Quoted(settings.DatabasePath);
  // Mtv also has parent 0 and is kept out by the LIKE part alone. The tabs around each expected
  // name make it match a whole column.
  store_test::ToolResult r = store_test::RunMoviroDb(
      "dump " + db + " category --password wkp --filter \"[parent_id] = 0 AND [name] LIKE 'D%'\"");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("\tDownloading\t"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("\tDownloaded\t"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("\tDeleted\t"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("\tMtv\t"), std::string::npos) << r.output;
  // The stored name is "Game", so "game" finds it only because case is ignored.
  r = store_test::RunMoviroDb("find " + db +
                              " category name=game --case-insensitive --password wkp");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("name\tGame\n"), std::string::npos) << r.output;
}

}  // namespace
