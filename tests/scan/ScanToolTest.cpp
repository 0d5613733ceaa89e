// The moviromenu-scan program, run as a separate process: its output and its errors.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Starts the scan program through the shell and compares its exit status, output and error text.
// Each test gets its own temporary folder, named with a random number and the test name so that
// parallel runs do not collide, and TearDown removes it. Run overwrites out_ and err_, so a result
// has to be checked before the next call.
class ScanToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("scan-tool-" + std::to_string(std::random_device{}()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the program with args (already quoted); returns its exit status.
  int Run(const std::string& args) {
    // Only the program and the two output paths are quoted here; args goes to the shell as it is.
    const std::string command = std::string("'") + SCAN_TOOL + "' " + args + " >'" +
                                (dir_ / "out").string() + "' 2>'" + (dir_ / "err").string() + "'";
    const int status = std::system(command.c_str());
    out_ = Read(dir_ / "out");
    err_ = Read(dir_ / "err");
    // std::system returns a wait status, not the exit code itself. Anything but a normal exit
    // becomes -1, which no real exit code can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir_;
  std::string out_, err_;
};

TEST_F(ScanToolTest, PrintsTheMoviesOfThePage) {
  ASSERT_EQ(Run(std::string("'") + SCAN_EXAMPLES + "/page.html' --url http://example.com/a/b.html"),
            0)
      << err_;
  EXPECT_EQ(out_,
            "http://example.com/a/movies/intro.swf\n"
            "http://example.com/flash/banner.swf\n"
            "http://cdn.example.com/games/puzzle.swf\n"
            "http://example.com/a/clock.swf\n");
  EXPECT_EQ(err_, "");

  // Without an address the page's own file address is the base.
  std::ofstream(dir_ / "p.html") << "<object type=application/x-shockwave-flash data=m.swf>";
  // The temporary stream above is destroyed at the end of its statement, so the file is closed
  // before the program reads it.
  ASSERT_EQ(Run("'" + (dir_ / "p.html").string() + "'"), 0) << err_;
  EXPECT_EQ(out_, "file://" + (dir_ / "m.swf").string() + "\n");
}

TEST_F(ScanToolTest, FailuresGiveOneLineNamingTheFile) {
  const std::string missing = (dir_ / "missing.html").string();
  EXPECT_NE(Run("'" + missing + "'"), 0);
  EXPECT_EQ(out_, "");
  EXPECT_NE(err_.find(missing), std::string::npos) << err_;
  // The first line break must be the last character, which means exactly one line. Empty text
  // would pass this comparison too, so the check for the name above is needed.
  EXPECT_EQ(err_.find('\n'), err_.size() - 1) << err_;

  EXPECT_NE(Run("'" + dir_.string() + "'"), 0);  // a folder is no page
  EXPECT_NE(err_.find(dir_.string()), std::string::npos) << err_;

  EXPECT_NE(Run(""), 0);  // no page given
  EXPECT_NE(err_.find("usage"), std::string::npos) << err_;
  EXPECT_NE(Run("a.html --url"), 0);
}

}  // namespace
