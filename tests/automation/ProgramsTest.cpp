// The host and the window program run the way a new user first runs them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Starts the built programs as child processes through the shell and judges them by exit code,
// standard output and standard error. Each test gets its own temporary folder, which holds the
// runtime directory, the registry file and the captured output, so neither the user's settings nor
// another test can affect the result. Run overwrites the captured files each time, and so returns
// their contents by value.
struct Ran {
  int exitCode = -1;
  std::string out;
  std::string err;
};

class ProgramsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    dir_ = fs::temp_directory_path() / ("moviro-programs-" + std::to_string(random()));
    fs::create_directories(dir_ / "run");
    // The XDG rules require the runtime directory to be accessible by its owner only.
    fs::permissions(dir_ / "run", fs::perms::owner_all, fs::perm_options::replace);
  }
  void TearDown() override {
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // Runs the command with a private runtime folder and registry; `env` goes in front.
  Ran Run(const std::string& env, const std::string& command) {
    // Anything env accepts can stand in front, options such as "-u DISPLAY" included, because it
    // precedes the assignments and the command.
    const std::string line = "env " + env + " XDG_RUNTIME_DIR=" + (dir_ / "run").string() +
                             " MOVIRO_REGISTRY=" + (dir_ / "user.reg").string() + " " + command +
                             " >" + (dir_ / "out").string() + " 2>" + (dir_ / "err").string() +
                             " </dev/null";
    const int status = std::system(line.c_str());
    Ran r;
    // A child ended by a signal has no exit code; -1 keeps that apart from real codes, which run
    // from 0 to 255.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Read(dir_ / "out");
    r.err = Read(dir_ / "err");
    return r;
  }

  static std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir_;
};

TEST_F(ProgramsTest, HelpPrintsTheUsageAndSucceeds) {
  for (const std::string program : {HOST_PATH, WINDOW_PATH}) {
    for (const char* option : {"--help", "-h"}) {
      const Ran r = Run("", program + " " + option);
      EXPECT_EQ(r.exitCode, 0) << program << " " << option << ": " << r.err;
      EXPECT_THAT(r.out, StartsWith("usage: ")) << program;
      EXPECT_EQ(r.err, "") << program;
    }
  }
  const Ran wrong = Run("", std::string(WINDOW_PATH) + " --frobnicate");
  // A usage error gives 2 and writes to standard error, whereas requested help gives 0 and leaves
  // standard error empty.
  EXPECT_EQ(wrong.exitCode, 2);
  EXPECT_THAT(wrong.err, HasSubstr("moviromenu-window: unknown option --frobnicate\nusage: "));
}

TEST_F(ProgramsTest, WindowProgramWithoutADisplayRunsOffscreen) {
  // Each -u removes a variable, so the program finds neither a display nor a preset Qt platform.
  const Ran r = Run("-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM",
                    std::string(WINDOW_PATH) + " --tick all --save http://h/a.swf");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // A save that cannot be delivered is reported on standard output and still counts as a
  // successful run.
  EXPECT_THAT(r.out, HasSubstr("save: no movie could be delivered: the companion application is "
                               "not running and no install path is registered"));
  EXPECT_EQ(r.err, "");
}

}  // namespace
