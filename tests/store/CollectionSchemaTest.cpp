// The default rows of a new collection database on each platform's folder texts.
#include "store/CollectionSchema.h"

#include <gtest/gtest.h>

namespace store {
namespace {

// Commas split the fields and "|" closes a row, so an empty path shows as ",|".
std::string Describe(const std::vector<TCategoryObject>& rows) {
  std::string out;
  for (const auto& r : rows)
    out +=
        std::to_string(r.Id) + "," + std::to_string(r.ParentId) + "," + r.Name + "," + r.Path + "|";
  return out;
}

// Downloading and Deleted have no folder, Downloaded gets the base folder as given, and the other
// three get base, name and separator.
TEST(CollectionSchemaTest, DefaultCategoriesKeepTheWindowsTextsByteForByte) {
  EXPECT_EQ(Describe(DefaultCategories("c:\\my flashes\\", '\\')),
            "1,0,Downloading,|2,0,Downloaded,c:\\my flashes\\|3,0,Deleted,|"
            "4,0,Mtv,c:\\my flashes\\Mtv\\|5,0,Game,c:\\my flashes\\Game\\|"
            "6,0,Fun,c:\\my flashes\\Fun\\|");
}

// Same rows with "/" as separator: the base already ends with one, so "Mtv" gives "/home/u/My
// Flashes/Mtv/" without doubling it.
TEST(CollectionSchemaTest, DefaultCategoriesOnPosixFolders) {
  EXPECT_EQ(Describe(DefaultCategories("/home/u/My Flashes/", '/')),
            "1,0,Downloading,|2,0,Downloaded,/home/u/My Flashes/|3,0,Deleted,|"
            "4,0,Mtv,/home/u/My Flashes/Mtv/|5,0,Game,/home/u/My Flashes/Game/|"
            "6,0,Fun,/home/u/My Flashes/Fun/|");
}

}  // namespace
}  // namespace store
