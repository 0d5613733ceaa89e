// The moviro-db program end to end: structure commands, errors and exit status,
// and that a password given to it never shows in its output.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <filesystem>

#include <cstdio>
#include <string>

#include "StorageTestSupport.h"

namespace {

struct Result {
  int status;
  std::string output;  // stdout and stderr
};

Result RunTool(const std::string& args) {
  const std::string command = std::string(MOVIRO_DB_PATH) + " " + args + " 2>&1 </dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  Result r{-1, ""};
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) r.output.append(buf, n);
  const int status = ::pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(MoviroDb, StructureCommandsAndInfo) {
  storage_test::TempDir dir;
  const std::string db = "'" + dir.File("c.dat") + "'";
  const std::string pw = " --password 'Sec ret'";
  EXPECT_EQ(RunTool("create " + db + " --encrypt blowfish --compress-blobs" + pw).status, 0);
  EXPECT_EQ(storage_test::ReadAll(dir.File("c.dat")).size(), 3821u);
  Result r =
      RunTool("create-table " + db + " category id:AutoInc name:String:64 pid:3 note:ftMemo" + pw);
  EXPECT_EQ(r.status, 0) << r.output;
  r = RunTool("create-index " + db + " category by_name name pid --unique --case-insensitive" + pw);
  EXPECT_EQ(r.status, 0) << r.output;

  r = RunTool("info " + db + " --json" + pw);
  EXPECT_EQ(r.status, 0) << r.output;
  for (const char* part :
       {"\"cipher\":\"Blowfish\"", "\"password\":\"correct\"", "\"name\":\"category\"",
        "{\"name\":\"name\",\"type\":\"ftString\",\"code\":1,\"size\":64,\"mode\":0}",
        "{\"name\":\"id\",\"options\":[\"primary\"],\"fields\":[\"id\"]}",
        "\"options\":[\"unique\",\"case-insensitive\"],\"fields\":[\"name\",\"pid\"]"})
    EXPECT_NE(r.output.find(part), std::string::npos) << part << "\n" << r.output;
  EXPECT_EQ(r.output.find("Sec ret"), std::string::npos);  // never echoed

  r = RunTool("info " + db + " --password nope");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("password: incorrect"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("table category: 0 records (0 live)"), std::string::npos) << r.output;
}

TEST(MoviroDb, ErrorsCarryTheEngineTextsAndExitWithOne) {
  storage_test::TempDir dir;
  const std::string db = "'" + dir.File("p.dat") + "'";
  ASSERT_EQ(RunTool("create " + db).status, 0);
  const struct {
    std::string args, text;
  } cases[] = {
      {"create-table " + db + " t a:Integer s:String:0",
       "table \"t\": field \"s\": 无效的字段大小"},
      {"create-table " + db + " t a:AutoInc b:AutoInc", "table \"t\": "},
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
  EXPECT_EQ(RunTool("create " + db + " --force").status, 0);
  EXPECT_EQ(RunTool("check " + db).status, 0);
  std::filesystem::resize_file(db, 100);
  EXPECT_EQ(RunTool("check " + db).status, 2);
}

}  // namespace
