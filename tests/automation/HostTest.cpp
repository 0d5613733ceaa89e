// The main job through the host's whole road: registration, ProgID, module, class object,
// Invoke, the page scan, the offscreen window and the companion in another process.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "companion/CompanionLink.h"
#include "platform/Registry.h"
#include "platform/WindowMessages.h"
#include "platform/posix/PosixServices.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// The -1 matches no exit code a test expects, so a result that was not filled in cannot pass for
// success.
struct RunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// A file that does not exist reads as an empty string; WaitForLog relies on this while the
// companion has not yet made its log.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// rfind with position 0 can match only at the start of the line, so this is a prefix test; the
// returned lines carry no line break.
std::vector<std::string> Lines(const std::string& text, const std::string& prefix) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
  return out;
}

// Two lower-case digits per byte, as the companion logs its texts: "a.s" becomes "612e73". The
// unsigned char matters, because a negative char would index outside the digits.
std::string Hex(const std::string& text) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : text) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Gives each test its own registry, runtime folder, home and companion. The settings travel as
// environment variables, which the host and the companion inherit, so SetUp must set them before
// anything is started.
class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    dir_ = fs::temp_directory_path() / ("moviro-host-" + std::to_string(random()));
    fs::create_directories(dir_ / "run");
    // The runtime folder must be private to the user; one with wider rights is refused, as
    // UnusableRuntimeFolderStillOpensTheWindow shows.
    fs::permissions(dir_ / "run", fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directories(dir_ / "app");
    // Everything the host and the companion share lives in this test's folder.
    ::setenv("MOVIRO_REGISTRY", (dir_ / "user.reg").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("HOME", (dir_ / "home").c_str(), 1);
    // No notification service: notices show as the module's own popups, which the host lists.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir_ / "nobus").string()).c_str(), 1);
    // Comes after the environment is set, so that the class is registered in this test's own
    // registry file. A failure here keeps the test body from running.
    const RunResult reg = Run("register");
    ASSERT_EQ(reg.exitCode, 0) << reg.err;
  }

  // The companion runs from dir_ and logs into it, so it is stopped before the folder goes. The
  // error_code overload keeps a failed removal from throwing.
  void TearDown() override {
    StopCompanion();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // Runs the host to its end through the shell, which splits args at blanks. Both output files are
  // overwritten by the next run, so their texts are read into the result at once.
  RunResult Run(const std::string& args) {
    const fs::path out = dir_ / "out.txt";
    const fs::path err = dir_ / "err.txt";
    // The test's folder is the current one: a module without an install path keeps its
    // database there.
    const std::string command = "cd '" + dir_.string() + "' && " + std::string(HOST_PATH) + " " +
                                args + " >" + out.string() + " 2>" + err.string() + " </dev/null";
    const int status = std::system(command.c_str());
    RunResult r;
    // std::system returns a wait status, not an exit code; anything but a normal exit of the shell
    // becomes -1.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadFile(out);
    r.err = ReadFile(err);
    return r;
  }

  std::string Page(const std::string& name, const std::vector<std::string>& movies) {
    std::string html = "<!DOCTYPE html><html><body><p>page</p>";
    for (const auto& m : movies)
      html += "<object type=\"application/x-shockwave-flash\" data=\"" + m + "\"></object>";
    html += "</body></html>";
    const fs::path p = dir_ / name;
    // The temporary stream closes at the end of the statement, so the page is complete on disk
    // before the host reads it.
    std::ofstream(p) << html;
    return p.string() + " --url http://host/dir/" + name;
  }

  // Puts the test companion in place as "moviro.exe" of the install folder in the registry.
  void InstallCompanion() {
    // Throws when the target already exists, so a test calls either InstallCompanion or
    // StartCompanion, and only once.
    fs::copy_file(TEST_COMPANION_PATH, dir_ / "app" / "moviro.exe");
    platform::DefaultRegistry().WriteString(companion::kInstallPathRoot, companion::kInstallPathKey,
                                            companion::kInstallPathValue,
                                            (dir_ / "app").string() + "/");
  }

  // The shell returns as soon as it has put the companion in the background, so its status 0 says
  // nothing about the start; the "ready" line in the log does.
  void StartCompanion() {
    InstallCompanion();
    const std::string command = (dir_ / "app" / "moviro.exe").string() + " >/dev/null 2>&1 &";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(WaitForLog("ready"));
  }

  // Does nothing when no companion window is found, so TearDown can call it after any test. The
  // close message is only posted, hence the wait for the "exit" line.
  void StopCompanion() {
    auto& windows = platform::DefaultWindowMessages();
    const auto window = windows.FindWindowA(companion::kMainWindowClass);
    if (!window) return;
    windows.PostMessageA(window, platform::WM_CLOSE, 0, 0);
    WaitForLog("exit");
  }

  std::string CompanionLog() { return ReadFile(dir_ / "app" / "received.log"); }

  // Waits until the companion has logged count lines starting with prefix (it logs from its
  // own process, possibly after the host has returned).
  bool WaitForLog(const std::string& prefix, std::size_t count = 1) {
    // 500 rounds of 10 ms give the companion about five seconds; the log is read afresh in each
    // round.
    for (int i = 0; i < 500; ++i) {
      if (Lines(CompanionLog(), prefix).size() >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // Root of all files of one test, made in SetUp and removed in TearDown.
  fs::path dir_;
};

// A page without movies is no error: the window still opens, with its status text, and the call
// succeeds.
TEST_F(HostTest, PageWithoutMoviesOpensTheWindowWithItsNoMovieStatus) {
  const RunResult r = Run("open " + Page("empty.html", {}));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("class mycom.ListFlash {0448C37C-5AEC-4D81-B0BE-566C6D64EC38}"));
  EXPECT_THAT(r.out, HasSubstr("window: 未发现 Flash。\n"));
  EXPECT_THAT(r.out, HasSubstr("result: S_OK"));
}

TEST_F(HostTest, ScannewListsTheGivenUrlsThenThePageMovies) {
  struct Case {
    const char* name;
    std::string movies;
    std::string listed;
  };
  // The given URLs come first and keep their duplicates, so two equal ones and the page's movie
  // make 3. A page movie already given in other letter case is not added again, and the given
  // spelling stays; the "result:" right after entry 1 proves that nothing follows it.
  const Case cases[] = {
      {"empty array", "", "window: 发现 1 个 Flash。\n  1. http://host/dir/a.swf\n"},
      {"same URL twice", "--movie http://x/m.swf --movie http://x/m.swf",
       "window: 发现 3 个 Flash。\n  1. http://x/m.swf\n  2. http://x/m.swf\n"
       "  3. http://host/dir/a.swf\n"},
      {"page movie in another letter case", "--movie HTTP://HOST/DIR/A.SWF",
       "window: 发现 1 个 Flash。\n  1. HTTP://HOST/DIR/A.SWF\nresult: S_OK"},
  };
  StartCompanion();  // running already: no wait for a start
  const std::string page = Page("one.html", {"a.swf"});
  for (const auto& c : cases) {
    const RunResult r = Run("open " + page + " --method scannew " + c.movies);
    EXPECT_EQ(r.exitCode, 0) << c.name << ": " << r.err;
    EXPECT_THAT(r.out, HasSubstr(c.listed)) << c.name;
  }
}

// --urls-as replaces the array argument by a single value of another type. The call must then fail
// as a whole, before a window opens, rather than treat the value as one URL.
TEST_F(HostTest, ScannewWithSomethingElseThanAnArrayFailsWithoutWindow) {
  struct Case {
    const char* kind;
    const char* description;
  };
  const Case cases[] = {{"string", "Variant of type (OleStr) is not an array"},
                        {"number", "Variant of type (Integer) is not an array"},
                        {"object", "Variant of type (Dispatch) is not an array"}};
  StartCompanion();
  const std::string page = Page("one.html", {"a.swf"});
  for (const auto& c : cases) {
    const RunResult r =
        Run("open " + page + " --method scannew --movie http://x/m.swf --urls-as " + c.kind);
    EXPECT_EQ(r.exitCode, 1) << c.kind;
    EXPECT_THAT(r.out, HasSubstr("result: 0x8000FFFF")) << c.kind;
    EXPECT_THAT(r.out, Not(HasSubstr("window:"))) << c.kind;
    // The error object's description reaches the caller.
    EXPECT_THAT(r.err, HasSubstr(c.description)) << c.kind;
  }
}

TEST_F(HostTest, ScanWhileTheCompanionRunsStartsNothing) {
  StartCompanion();
  const RunResult r = Run("open " + Page("one.html", {"a.swf"}) + " --method scan");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("result: S_OK"));
  // StartCompanion has already logged one start, so a second launch by the host would make this 2.
  EXPECT_EQ(Lines(CompanionLog(), "start").size(), 1u);
}

// The companion is installed but not running, so the host has to launch it in both runs.
TEST_F(HostTest, AbsentCompanionIsStartedAndOnlyScannewGivesTheNotice) {
  InstallCompanion();
  const std::string page = Page("one.html", {"a.swf"});
  const RunResult scan = Run("open " + page + " --method scan");
  EXPECT_EQ(scan.exitCode, 0) << scan.err;
  // StopCompanion finds the companion by its window, so it must be ready first; otherwise it would
  // be left running for the second half.
  ASSERT_TRUE(WaitForLog("ready"));
  EXPECT_THAT(Lines(CompanionLog(), "start"), ::testing::ElementsAre(HasSubstr(" -mini")));
  EXPECT_THAT(scan.out, Not(HasSubstr("notice:")));

  StopCompanion();
  const RunResult scannew = Run("open " + page + " --method scannew");
  EXPECT_EQ(scannew.exitCode, 0) << scannew.err;
  // The log keeps the lines of the first launch, so the second one shows as a count of 2.
  EXPECT_TRUE(WaitForLog("start", 2));
  EXPECT_THAT(
      scannew.out,
      HasSubstr("notice: 信息 (Moviro): Flash 将在后台下载，你可已点击托盘图标来查看下载详情。"));
  EXPECT_EQ(scannew.err, "");  // the notice shows without warnings
}

// Page's return values are dropped because both files go into one host run and share a single
// --url, against which their movies are resolved.
TEST_F(HostTest, SecondDealdocListsOnlyTheSecondPage) {
  Page("first.html", {"a.swf", "b.swf"});
  Page("second.html", {"c.swf"});
  const RunResult both = Run("open " + (dir_ / "first.html").string() + " " +
                             (dir_ / "second.html").string() + " --url http://host/dir/p.html");
  EXPECT_EQ(both.exitCode, 0) << both.err;
  const auto windows = Lines(both.out, "window:");
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows[0], "window: 发现 2 个 Flash。");
  EXPECT_EQ(windows[1], "window: 发现 1 个 Flash。");
  // c.swf as number 1 shows that the second list starts afresh instead of continuing after a.swf
  // and b.swf.
  EXPECT_THAT(both.out, HasSubstr("window: 发现 1 个 Flash。\n  1. http://host/dir/c.swf\n"));
}

TEST_F(HostTest, TickedMoviesReachTheCompanionInAnotherProcess) {
  StartCompanion();
  const RunResult r = Run("open " + Page("three.html", {"a.swf", "b.swf", "c.swf"}) +
                          " --method scan --tick 1,3 --save");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("save: the companion received 2 of 2 movies\n"));
  EXPECT_EQ(r.err, "");  // a normal run warns about nothing
  // Ticks count from 1, so "1,3" means a.swf and c.swf. The blanks around the hex text make the
  // match cover a whole field of the log line.
  const auto adds = Lines(CompanionLog(), "add ");
  ASSERT_EQ(adds.size(), 2u) << CompanionLog();
  EXPECT_THAT(adds[0], HasSubstr(" " + Hex("http://host/dir/a.swf") + " "));
  EXPECT_THAT(adds[1], HasSubstr(" " + Hex("http://host/dir/c.swf") + " "));
}

// The module reads the install path at load time for its database, so a value of the wrong
// type fails the load before any call.
TEST_F(HostTest, InstallPathOfAnotherTypeFailsTheLoadWithItsMessage) {
  // An integer where the module expects a string.
  platform::DefaultRegistry().WriteInteger(companion::kInstallPathRoot, companion::kInstallPathKey,
                                           companion::kInstallPathValue, 7);
  const RunResult r = Run("open " + Page("one.html", {"a.swf"}) + " --method scan");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_THAT(r.out, Not(HasSubstr("calling")));
  EXPECT_THAT(r.err, HasSubstr("failed: Invalid data type for 'installpath'"));
}

// Returns the database tool's output and errors as one text and drops its exit status, so callers
// judge by the text. The shell splits args, which is why callers quote the paths.
std::string MoviroDb(const std::string& args) {
  const std::string command = std::string(MOVIRO_DB_PATH) + " " + args + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string out;
  char buf[4096];
  // Reads until fread gives 0, so output longer than the buffer is collected in pieces.
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  ::pclose(pipe);
  return out;
}

TEST_F(HostTest, FirstOpenCreatesTheCollectionDatabaseAndTheNextLeavesItAlone) {
  InstallCompanion();
  const fs::path db = dir_ / "app" / "moviro.dat";
  const RunResult first = Run("open " + Page("one.html", {"a.swf"}));
  ASSERT_EQ(first.exitCode, 0) << first.err;
  ASSERT_TRUE(fs::exists(db));
  EXPECT_THAT(MoviroDb("check '" + db.string() + "' --password wkp"), HasSubstr("no issues"));
  EXPECT_THAT(MoviroDb("dump '" + db.string() + "' category --csv --password wkp"),
              HasSubstr("1,2,0,0,Downloaded," + (dir_ / "home").string() + "/My Flashes/,"));
  // Comparing the bytes proves more than comparing the rows: the second open must not rewrite the
  // file at all.
  const std::string bytes = ReadFile(db);
  ASSERT_EQ(Run("open " + Page("one.html", {"a.swf"})).exitCode, 0);
  EXPECT_EQ(ReadFile(db), bytes);
}

// No InstallCompanion here, so no install path is registered, and Run has made dir_ the current
// folder.
TEST_F(HostTest, WithoutAnInstallPathTheDatabaseIsMadeInTheCurrentFolder) {
  ASSERT_EQ(Run("open " + Page("one.html", {"a.swf"})).exitCode, 0);
  EXPECT_TRUE(fs::exists(dir_ / "moviro.dat"));
}

TEST_F(HostTest, ADatabaseThatCannotBeOpenedFailsTheLoad) {
  InstallCompanion();
  ::setenv("MOVIRO_DB_PASSWORD", "abc", 1);
  ASSERT_EQ(Run("open " + Page("one.html", {"a.swf"})).exitCode, 0);  // made with "abc"
  ::unsetenv("MOVIRO_DB_PASSWORD");
  // With the variable gone the module uses its default password, which does not fit the database
  // just made, so the load fails before any method is called.
  const RunResult r = Run("open " + Page("one.html", {"a.swf"}));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_THAT(r.err, HasSubstr("failed: 拒绝访问"));
  EXPECT_THAT(r.out, Not(HasSubstr("calling")));
}

// No --category-folder is given, so the new category gets a folder of its own name below "My
// Flashes" in the test's home.
TEST_F(HostTest, AddCategoryThroughTheEditorThenSaveIntoIt) {
  StartCompanion();
  const RunResult r = Run("open " + Page("two.html", {"a.swf", "b.swf"}) +
                          " --add-category Cartoon --tick all --save");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("added category Cartoon\nMoviro=0\n  Downloading=1\n"
                               "  Downloaded=2\n    Mtv=4\n    Game=5\n    Fun=6\n"
                               "    Cartoon=7\n  Deleted=3\n"));
  const fs::path db = dir_ / "app" / "moviro.dat";
  // The second column is the id shown in the tree above (7) and the third the parent's, here 2 for
  // Downloaded.
  EXPECT_THAT(MoviroDb("dump '" + db.string() + "' category --csv --password wkp"),
              HasSubstr("6,7,2,0,Cartoon," + (dir_ / "home").string() + "/My Flashes/Cartoon/,"));
  EXPECT_TRUE(fs::is_directory(dir_ / "home" / "My Flashes" / "Cartoon"));
  ASSERT_TRUE(WaitForLog("add ", 2));
  EXPECT_TRUE(WaitForLog("ref1 0 0"));
  // The number after "add" is the category the movie is saved into: the new one, without a
  // --category option having chosen it.
  for (const std::string& line : Lines(CompanionLog(), "add "))
    EXPECT_EQ(line.rfind("add 7 ", 0), 0u) << line;
}

// The picture is taken before Save but its failure is raised after it, so the movies are delivered
// although the run ends with 1.
TEST_F(HostTest, BadScreenshotPathIsReportedAfterTheSave) {
  StartCompanion();
  const RunResult r = Run("open " + Page("one.html", {"a.swf"}) +
                          " --tick all --save --screenshot /nonexistent-folder/w.png");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_THAT(r.out, HasSubstr("save: the companion received 1 of 1 movie\n"));
  EXPECT_THAT(r.err, HasSubstr("cannot write /nonexistent-folder/w.png"));
  EXPECT_TRUE(WaitForLog("add "));
}

TEST_F(HostTest, SaveSaysWhyNothingWasDelivered) {
  const std::string page = Page("one.html", {"a.swf"});
  // The default method dealdoc does not launch the companion, so Save finds none; that is reported
  // in the output, not as a failed run.
  const RunResult none = Run("open " + page + " --tick all --save");
  EXPECT_EQ(none.exitCode, 0) << none.err;
  EXPECT_THAT(none.out, HasSubstr("save: no movie could be delivered: the companion application "
                                  "is not running and no install path is registered"));
  InstallCompanion();
  const RunResult stopped = Run("open " + page + " --tick all --save");
  // The line break right after "running" rules out the longer message about the missing install
  // path.
  EXPECT_THAT(stopped.out, HasSubstr("save: no movie could be delivered: the companion "
                                     "application is not running\n"));
}

// A runtime folder that another user could have made is refused: the companion
// is not found and the window has no refresh endpoint, but the call opens the
// window, Save closes it, and the user is told why once.
TEST_F(HostTest, UnusableRuntimeFolderStillOpensTheWindow) {
  InstallCompanion();
  fs::create_directories(dir_ / "run" / "moviro");
  // 0755 lets other users read and enter the folder, which is enough for it to be refused.
  fs::permissions(dir_ / "run" / "moviro", fs::perms(0755), fs::perm_options::replace);
  const RunResult r =
      Run("open " + Page("one.html", {"a.swf"}) + " --method scan --tick all --save");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("window: 发现 1 个 Flash。"));
  EXPECT_THAT(r.out, HasSubstr("result: S_OK"));
  const auto reasons = Lines(r.err, "moviromenu: Runtime folder ");
  // Opening the window and saving both need the folder, yet the reason may appear only once.
  ASSERT_EQ(reasons.size(), 1u) << r.err;
  EXPECT_THAT(reasons[0], HasSubstr("is not a private folder of this user"));
  // Makes the folder private again before TearDown looks for the companion's window.
  fs::permissions(dir_ / "run" / "moviro", fs::perms::owner_all, fs::perm_options::replace);
}

TEST_F(HostTest, RegistrationNamesTheFileAndLineThatDoNotParse) {
  const fs::path file = dir_ / "user.reg";
  std::ofstream(file) << "REGEDIT4\n\n[HKEY_CURRENT_USER\\k]\n\"v\"=dword:zz\n";
  for (const char* command : {"register", "unregister"}) {
    const RunResult r = Run(command);
    EXPECT_EQ(r.exitCode, 1) << command;
    EXPECT_THAT(r.err, HasSubstr("moviromenu: " + file.string() + ":4: ")) << command;
    EXPECT_THAT(r.err, HasSubstr(std::string(command) + " failed (0x80040201)")) << command;
  }
}

TEST_F(HostTest, UnregisteredClassCannotBeCreated) {
  // Takes back the registration from SetUp, so looking up the class by its name fails.
  ASSERT_EQ(Run("unregister").exitCode, 0);
  const RunResult r = Run("open " + Page("one.html", {"a.swf"}));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_THAT(r.err, HasSubstr("Class not registered: mycom.ListFlash"));
}

}  // namespace
