// Command line resolution and detached program start.
#include "platform/ProcessStart.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "platform/ProcessTestSupport.h"
#include "platform/posix/PosixServices.h"

namespace platform {
namespace {

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WaitUntil;
using testsupport::WriteFile;

TEST(ResolveCommandLine, FindsTheProgramLikeTheWindowsLoader) {
  const std::set<std::string> files = {"/opt/Mo viro/moviro.exe", "/opt/Mo", "/usr/bin/tool",
                                       "/a b/c d/prog", "/q x/p"};
  // Stands in for the disk, so the cases depend on this set alone and not on the machine's files.
  auto exists = [&](const std::string& path) { return files.count(path) > 0; };
  struct Case {
    std::string line;
    bool found;
    std::string program;
    std::vector<std::string> args;
  };
  // An unquoted line is tried up to each blank in turn: for "/a b/c d/prog -mini" neither "/a" nor
  // "/a b/c" is a file, but "/a b/c d/prog" is, and the rest becomes the arguments. In arguments,
  // a backslash before a quote keeps the quote as text, and two backslashes before a quote leave
  // one and let the quote open a group.
  const Case cases[] = {
      // The shortest prefix naming a file wins, even if a longer one would too.
      {"/opt/Mo viro/moviro.exe -mini", true, "/opt/Mo", {"viro/moviro.exe", "-mini"}},
      {"/a b/c d/prog -mini", true, "/a b/c d/prog", {"-mini"}},
      {"/a b/c d/prog", true, "/a b/c d/prog", {}},
      {"  /a b/c d/prog  -x   y  ", true, "/a b/c d/prog", {"-x", "y"}},
      {"\"/q x/p\" \"two words\" a\\\"b \\\\\"c d\"",
       true,
       "/q x/p",
       {"two words", "a\"b", "\\c d"}},
      {"tool -v", true, "/usr/bin/tool", {"-v"}},  // no '/': searched on PATH
      {"moviro.exe -mini", false, "", {}},
      {"/nowhere/moviro.exe -mini", false, "", {}},
      {"\"/a b/c d/prog\"", true, "/a b/c d/prog", {}},
      {"\"/a b/c\" d/prog", false, "", {}},  // quoted: no prefix search
      {"", false, "", {}},
  };
  for (const Case& c : cases) {
    CommandLine result;
    // The bare name "tool" is not in the first folder of this search path and is found in the
    // second.
    EXPECT_EQ(ResolveCommandLine(c.line, "/usr/local/bin:/usr/bin", exists, result), c.found)
        << c.line;
    // After a refusal the content of result is left unchecked.
    if (!c.found) continue;
    EXPECT_EQ(result.Program, c.program) << c.line;
    EXPECT_EQ(result.Arguments, c.args) << c.line;
  }
}

TEST(PosixProcessStarter, StartsAProgramWithBlanksInItsPathDetached) {
  TempDir dir;
  // The blank in the folder name is never quoted in the command line below, so the start relies on
  // the search by prefixes.
  const std::string folder = dir / "Install Dir/";
  std::filesystem::create_directories(folder);
  const std::string program = folder + "moviro.exe";
  const std::string out = dir / "out";
  // Reports its arguments, its session and its standard input, then ends.
  WriteFile(program,
            "#!/bin/sh\n"
            "{ echo \"$#:$1:$2\"; ps -o sid= -p $$; readlink /proc/$$/fd/0; echo $$; } > '" +
                out + ".tmp'\nmv '" + out + ".tmp' '" + out + "'\n");
  ::chmod(program.c_str(), 0700);

  EXPECT_TRUE(DefaultProcessStarter().WinExec(folder + "moviro.exe -mini  x", SW_SHOW));
  // WinExec does not wait for the program, so the test polls. The script writes to another name
  // and moves it, so once out exists it is complete.
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(out); }));
  std::istringstream report(ReadFile(out));
  // Read in the order the script prints them: arguments, session, target of standard input,
  // process number.
  std::string args, sid, input, pid;
  std::getline(report, args);
  std::getline(report, sid);
  std::getline(report, input);
  std::getline(report, pid);
  EXPECT_EQ(args, "2:-mini:x");
  // ps may pad the number with blanks, which stol skips.
  EXPECT_NE(std::stol(sid), ::getsid(0));  // a session of its own
  EXPECT_EQ(input, "/dev/null");
  // Once it has ended it is reaped, not left as a zombie.
  EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists("/proc/" + pid); }));
}

TEST(PosixProcessStarter, ReportsAProgramThatDoesNotExist) {
  TempDir dir;
  // This file exists but is never made executable, unlike the script above, so finding a file is
  // not enough to report success.
  WriteFile(dir / "notexec", "data");
  EXPECT_FALSE(DefaultProcessStarter().WinExec(dir / "missing -mini", SW_SHOW));
  EXPECT_FALSE(DefaultProcessStarter().WinExec(dir / "notexec", SW_SHOW));
  EXPECT_FALSE(DefaultProcessStarter().WinExec("", SW_SHOW));
}

}  // namespace
}  // namespace platform
