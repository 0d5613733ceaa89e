// Folder names and folder creation of the Win32 backend: backslashes, either separator when
// creating, a file or a drive root in the way refused without an error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/FileSystem.h"
#include "platform/UserFolders.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class Win32UserFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("userfolders-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  fs::path dir_;
};

TEST_F(Win32UserFoldersTest, NamesUseTheBackslash) {
  EXPECT_EQ(PathDelimiter(), '\\');
  EXPECT_EQ(DefaultFlashesFolder(), "c:\\my flashes\\");
  EXPECT_TRUE(EndsWithPathDelimiter("c:\\x\\"));
  EXPECT_FALSE(EndsWithPathDelimiter("c:\\x/"));
  EXPECT_FALSE(EndsWithPathDelimiter(""));
}

TEST_F(Win32UserFoldersTest, ForceDirectoriesCreatesMissingParentsWithEitherSeparator) {
  const std::string deep = dir_.string() + "\\a\\b c/d\\\xe4\xb8\xad";
  EXPECT_TRUE(ForceDirectories(deep));
  EXPECT_TRUE(fs::is_directory(dir_ / "a" / "b c" / "d" / fs::u8path("\xe4\xb8\xad")));
  EXPECT_TRUE(ForceDirectories(deep + "\\"));  // exists already
}

TEST_F(Win32UserFoldersTest, ForceDirectoriesRefusesWithoutRaising) {
  std::ofstream(dir_ / "file") << "x";
  EXPECT_FALSE(ForceDirectories((dir_ / "file" / "sub").string()));
  EXPECT_FALSE(ForceDirectories("q:"));  // a drive that is not there
  EXPECT_THROW(ForceDirectories(""), EOSError);
}

}  // namespace
}  // namespace platform
