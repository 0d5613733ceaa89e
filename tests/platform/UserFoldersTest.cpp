// Folder names of this platform and folder creation.
#include "platform/UserFolders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/FileSystem.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Exercises folder naming and folder creation against the real file system. SetUp makes a randomly
// named directory below the temp folder and remembers HOME; the tests then overwrite HOME or build
// folders inside that directory. TearDown puts HOME back and deletes the tree, so one test's
// folders do not reach the next.
class UserFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    dir_ = fs::temp_directory_path() / ("moviro-folders-" + std::to_string(random()));
    fs::create_directories(dir_);
    if (const char* home = std::getenv("HOME")) savedHome_ = home;
  }
  void TearDown() override {
    ::setenv("HOME", savedHome_.c_str(), 1);
    // Deleting entries needs write and search rights on the directory that holds them, so the
    // owner's rights are added before remove_all.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  fs::path dir_;
  std::string savedHome_;
};

TEST_F(UserFoldersTest, DefaultFlashesFolderLiesInTheHomeFolder) {
  EXPECT_EQ(PathDelimiter(), '/');
  ::setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(DefaultFlashesFolder(), "/home/someone/My Flashes/");
  ::setenv("HOME", "/home/someone/", 1);
  // A separator already at the end of HOME must not be doubled.
  EXPECT_EQ(DefaultFlashesFolder(), "/home/someone/My Flashes/");
  ::setenv("HOME", "", 1);  // the user database's entry stands in
  EXPECT_TRUE(EndsWithPathDelimiter(DefaultFlashesFolder()));
  EXPECT_NE(DefaultFlashesFolder().find("My Flashes/"), std::string::npos);
}

TEST_F(UserFoldersTest, ForceDirectoriesCreatesMissingParents) {
  const fs::path deep = dir_ / "a" / "b c" / "d";
  EXPECT_TRUE(ForceDirectories(deep.string()));
  EXPECT_TRUE(fs::is_directory(deep));
  EXPECT_TRUE(ForceDirectories(deep.string() + "/"));  // exists already; trailing separator
  EXPECT_TRUE(EndsWithPathDelimiter("x/"));
  EXPECT_FALSE(EndsWithPathDelimiter("x"));
  EXPECT_FALSE(EndsWithPathDelimiter(""));
}

TEST_F(UserFoldersTest, ForceDirectoriesRefusesWithoutRaising) {
  std::ofstream(dir_ / "file") << "x";
  EXPECT_FALSE(ForceDirectories((dir_ / "file" / "sub").string()));
  // Root passes over permission bits, so the locked folder would not refuse it.
  if (::geteuid() != 0) {
    fs::create_directories(dir_ / "locked");
    // Without the write bit the folder can be entered but takes no new entries, so creation fails
    // at "x" and "y" is never reached.
    fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(ForceDirectories((dir_ / "locked" / "x" / "y").string()));
    EXPECT_FALSE(fs::exists(dir_ / "locked" / "x"));
    fs::permissions(dir_ / "locked", fs::perms::owner_all);
  }
  EXPECT_THROW(ForceDirectories(""), EOSError);
}

TEST_F(UserFoldersTest, RelativeFoldersAreMadeBelowTheCurrentFolder) {
  const fs::path saved = fs::current_path();
  fs::current_path(dir_);
  // The result is held back until the working directory is restored, so the process has left dir_
  // before TearDown deletes it.
  const bool made = ForceDirectories("rel/x");
  fs::current_path(saved);
  EXPECT_TRUE(made);
  EXPECT_TRUE(fs::is_directory(dir_ / "rel" / "x"));
}

}  // namespace
}  // namespace platform
