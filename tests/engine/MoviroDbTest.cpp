// The moviro-db program end to end: structure commands, errors and exit status,
// the password asked for on a terminal, and that a password given to it never
// shows in its output.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "StorageTestSupport.h"

namespace {

using Result = storage_test::CommandResult;  // output: stdout and stderr

// The line is shell text, so callers quote paths and passwords themselves. With an empty standard
// input, nothing here can answer a password prompt; RunOnTerminal is for that.
Result RunTool(const std::string& args) {
  return storage_test::RunCommand(std::string(MOVIRO_DB_PATH) + " " + args + " 2>&1 </dev/null");
}

// The search resumes one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa". For the prompts counted here that makes no difference.
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Runs moviro-db on a terminal of its own, without a password in its
// environment, and types answers[k] at the k-th "Password" prompt once the
// program has switched echo off to read it.
Result RunOnTerminal(const std::vector<std::string>& args,
                     const std::vector<std::string>& answers) {
  int terminal = -1;
  // The child gets the new terminal as its stdin, stdout and stderr, and the parent holds the
  // other end in terminal. A pid of 0 marks the child, which leaves this block only through execv
  // or _exit and so never runs the rest of the test program.
  const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid == 0) {
    // The entries point into args and are not copies; args stays alive until execv replaces the
    // process. execv also needs the null pointer at the end.
    std::vector<char*> argv{const_cast<char*>(MOVIRO_DB_PATH)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::unsetenv("MOVIRO_DB_PASSWORD");
    ::execv(MOVIRO_DB_PATH, argv.data());
    ::_exit(127);
  }
  // Stays as it is if the fork failed, so the caller sees status -1.
  Result r{-1, ""};
  if (pid < 0) return r;
  size_t answered = 0;
  // One limit for the whole conversation, so that a prompt that never comes fails the test instead
  // of hanging it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    // The wait is only 10 ms because echo can be switched off after the prompt has been read, with
    // no further output to wake the loop; the terminal mode has to be looked at again.
    pollfd p{terminal, POLLIN, 0};
    if (::poll(&p, 1, 10) > 0) {
      char buf[256];
      const ssize_t n = ::read(terminal, buf, sizeof buf);
      if (n <= 0) break;  // the program has ended and closed its terminal
      r.output.append(buf, static_cast<size_t>(n));
    }
    termios mode{};
    // An answer goes out when more prompts have been seen than answered and echo is off. After the
    // first answer the count is 1 and answered is 1, so the second waits for a second prompt.
    // Typed earlier, with echo still on, the password would appear in the output that the tests
    // search.
    if (answered < answers.size() && Count(r.output, "Password") > answered &&
        ::tcgetattr(terminal, &mode) == 0 && (mode.c_lflag & ECHO) == 0) {
      // The line break stands for the Enter key; the program's read of a line does not finish
      // without it.
      const std::string line = answers[answered++] + "\n";
      if (::write(terminal, line.data(), line.size()) != static_cast<ssize_t>(line.size())) break;
    }
  }
  // Without the kill, waitpid below would wait for a program that is still sitting at a prompt. A
  // killed program ends up with status -1.
  if (std::chrono::steady_clock::now() >= deadline) ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(terminal);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(MoviroDb, StructureCommandsAndInfo) {
  storage_test::TempDir dir;
  // The quotes are for the shell. The password below has a space in it, so it too must arrive as
  // one argument.
  const std::string db = "'" + dir.File("c.dat") + "'";
  const std::string pw = " --password 'Sec ret'";
  EXPECT_EQ(RunTool("create " + db + " --encrypt blowfish --compress-blobs" + pw).status, 0);
  // Pins the size of a new file without tables, so a change in what create writes shows up here.
  EXPECT_EQ(storage_test::ReadAll(dir.File("c.dat")).size(), 3821u);
  // The field types come in three spellings: a bare name, a number and the full ft name.
  Result r =
      RunTool("create-table " + db + " category id:AutoInc name:String:64 pid:3 note:ftMemo" + pw);
  EXPECT_EQ(r.status, 0) << r.output;
  r = RunTool("create-index " + db + " category by_name name pid --unique --case-insensitive" + pw);
  EXPECT_EQ(r.status, 0) << r.output;

  r = RunTool("info " + db + " --json" + pw);
  EXPECT_EQ(r.status, 0) << r.output;
  // The index on id is expected although only by_name is created here, and name:String:64 comes
  // back as ftString with code 1.
  for (const char* part :
       {"\"cipher\":\"Blowfish\"", "\"password\":\"correct\"", "\"name\":\"category\"",
        "{\"name\":\"name\",\"type\":\"ftString\",\"code\":1,\"size\":64,\"mode\":0}",
        "{\"name\":\"id\",\"options\":[\"primary\"],\"fields\":[\"id\"]}",
        "\"options\":[\"unique\",\"case-insensitive\"],\"fields\":[\"name\",\"pid\"]"})
    EXPECT_NE(r.output.find(part), std::string::npos) << part << "\n" << r.output;
  EXPECT_EQ(r.output.find("Sec ret"), std::string::npos);  // never echoed

  // info does not fail on a wrong password. It reports it and still lists the table with its
  // record counts.
  r = RunTool("info " + db + " --password nope");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("password: incorrect"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("table category: 0 records (0 live)"), std::string::npos) << r.output;
}

TEST(MoviroDb, ErrorsCarryTheEngineTextsAndExitWithOne) {
  storage_test::TempDir dir;
  const std::string db = "'" + dir.File("p.dat") + "'";
  ASSERT_EQ(RunTool("create " + db).status, 0);
  // Each text is only a part of the output. Several cases use table t, which none of them manages
  // to create. The nine fields a to i are refused for their number although the table does not
  // exist. The create cases with a password name a file that is already there and still expect the
  // message about the cipher or password.
  const struct {
    std::string args, text;
  } cases[] = {
      {"create-table " + db + " t a:Integer s:String:0",
       "table \"t\": field \"s\": 无效的字段大小"},
      {"create-table " + db + " t a:AutoInc b:AutoInc",
       "table \"t\": field \"b\": 重复的 AutoInc 字段"},
      {"create-index " + db + " none i a", "table \"none\", index \"i\": 表“none”未找到"},
      {"create-index " + db + " t i a b c d e f g h i", "an index has at most 8 fields"},
      {"create-table " + db + " t w:WideString:5", "字段“w”是一个不支持的类型"},
      {"create-table " + db + " t x:Bogus", "unknown field type Bogus"},
      {"info '" + dir.File("missing.dat") + "'", "不能打开文件 " + dir.File("missing.dat")},
      {"create " + db + " --encrypt DES --password x", "加密算法模块“DES”未找到"},
      {"create " + db + " --password x", "a password is only used with --encrypt"},
      {"create " + db + " --encrypt Blowfish --password ''", "a password that is not empty"},
      {"info " + db + " --bogus", "unknown option --bogus"},
      {"frobnicate", "unknown command frobnicate"},
  };
  for (const auto& c : cases) {
    const Result r = RunTool(c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_NE(r.output.find(c.text), std::string::npos) << c.args << "\n" << r.output;
  }
  const Result help = RunTool("create-index --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("usage: moviro-db create-index FILE TABLE INDEX FIELD..."),
            std::string::npos);

  // An encrypted file refuses structure changes without its password.
  const std::string enc = "'" + dir.File("e.dat") + "'";
  ASSERT_EQ(RunTool("create " + enc + " --encrypt Gost --password k").status, 0);
  // The password is wrong here rather than left out, and the message has to name the file.
  const Result denied = RunTool("create-table " + enc + " t a:Integer --password j");
  EXPECT_EQ(denied.status, 1);
  EXPECT_NE(denied.output.find("file \"" + dir.File("e.dat") + "\": 拒绝访问"), std::string::npos)
      << denied.output;
}

TEST(MoviroDb, EveryCommandsHelpShowsEveryPasswordOption) {
  for (const char* command :
       {"create", "create-table", "create-index", "info", "insert", "dump", "delete", "check"}) {
    const Result help = RunTool(std::string(command) + " --help");
    EXPECT_EQ(help.status, 0) << command;
    for (const char* option : {"--password-file", "--password P", "MOVIRO_DB_PASSWORD"})
      EXPECT_NE(help.output.find(option), std::string::npos) << command << ": " << option;
  }
}

TEST(MoviroDb, CreateKeepsAnExistingFileAndCheckTellsUnreadableFromDamaged) {
  storage_test::TempDir dir;
  const std::string db = dir.File("keep.dat");
  ASSERT_EQ(RunTool("create " + db).status, 0);
  const auto again = RunTool("create " + db);
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.output.find("exists already"), std::string::npos) << again.output;
  // The plain create before this was refused, so replacing the file takes the option.
  EXPECT_EQ(RunTool("create " + db + " --force").status, 0);
  EXPECT_EQ(RunTool("check " + db).status, 0);
  // Cutting the file to 100 bytes leaves nothing that can be opened, for which check has its own
  // status 2. Damage inside a file it can read gives 1.
  std::filesystem::resize_file(db, 100);
  EXPECT_EQ(RunTool("check " + db).status, 2);
}

TEST(MoviroDb, CreateEncryptedAsksForThePasswordTwiceAndRefusesAnEmptyOne) {
  storage_test::TempDir dir;
  const std::string db = dir.File("t.dat");
  // The order matters: all cases use the same path without --force, so the last can succeed only
  // if the two refused runs left no file behind.
  const struct {
    std::vector<std::string> answers;
    int status;
    std::string text;
  } cases[] = {
      {{"abc", "abd"}, 1, "the two passwords differ"},
      {{"", ""}, 1, "a password that is not empty"},
      {{"s3cret", "s3cret"}, 0, "created " + db},
  };
  for (const auto& c : cases) {
    const Result r = RunOnTerminal({"create", db, "--encrypt", "Twofish"}, c.answers);
    EXPECT_EQ(r.status, c.status) << c.text << "\n" << r.output;
    EXPECT_NE(r.output.find(c.text), std::string::npos) << r.output;
    // Even an empty first answer is followed by the second prompt; the refusal comes after both.
    EXPECT_EQ(Count(r.output, "Password"), 2u) << r.output;
    EXPECT_EQ(r.output.find("abc"), std::string::npos) << r.output;  // typed without echo
  }
  // Opening the file with the same password on the command line shows that what was typed was
  // stored without its line break.
  const Result info = RunTool("info '" + db + "' --password s3cret");
  EXPECT_NE(info.output.find("password: correct"), std::string::npos) << info.output;
}

}  // namespace
