// moviro-db dump --filter and find, end to end on a category table.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "StorageTestSupport.h"

namespace {

// What one run of the program left behind; status is its exit code, or -1 when it did not exit by
// itself, for instance after a signal.
struct Result {
  int status;
  std::string output;  // stdout and stderr
};

// The command goes through a shell, so callers quote their own arguments. Standard input is empty,
// which keeps a command from waiting for typed input.
Result RunTool(const std::string& args) {
  const std::string command = std::string(MOVIRO_DB_PATH) + " " + args + " 2>&1 </dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  Result r{-1, ""};
  char buf[4096];
  // The pipe is read to its end before pclose; a child facing a full pipe would otherwise block
  // while being waited for. fread returning 0 ends the loop.
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) r.output.append(buf, n);
  const int status = ::pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

class MoviroDbFilter : public ::testing::Test {
 protected:
  // Each test gets a new encrypted file with four records. The steps build on each other: the
  // index needs the table, and a failed ASSERT here keeps the test body from running.
  void SetUp() override {
    ASSERT_EQ(RunTool("create " + db_ + " --encrypt blowfish --password wkp").status, 0);
    ASSERT_EQ(RunTool("create-table " + db_ +
                      " category id:Largeint parent_id:Largeint name:String:64 --password wkp")
                  .status,
              0);
    ASSERT_EQ(RunTool("create-index " + db_ +
                      " category ByName name --case-insensitive"
                      " --password wkp")
                  .status,
              0);
    // Three names start with D and one with M, and only Drafts has a parent other than 0, so a
    // filter on either field gives a different set of ids. The JSON sits in single quotes for the
    // shell.
    const Result r = RunTool("insert " + db_ +
                             " category --password wkp --json '"
                             "[{\"id\":1,\"parent_id\":0,\"name\":\"Downloading\"},"
                             "{\"id\":2,\"parent_id\":0,\"name\":\"Downloaded\"},"
                             "{\"id\":3,\"parent_id\":1,\"name\":\"Drafts\"},"
                             "{\"id\":4,\"parent_id\":0,\"name\":\"Music\"}]'");
    ASSERT_EQ(r.status, 0) << r.output;
  }
  // The ids of the dumped records, in order.
  std::string DumpIds(const std::string& options) {
    // Works on CSV lines of the form recno,id,parent_id,name. The search starts at the first line
    // break, which skips the header, and takes what lies between the first two commas:
    // "0,1,0,Downloading" gives "1".
    const Result r = RunTool("dump " + db_ + " category --csv --password wkp " + options);
    EXPECT_EQ(r.status, 0) << r.output;
    std::string ids;
    size_t line = r.output.find('\n');
    // The size test stops after the last line break, where no further record follows.
    while (line != std::string::npos && line + 1 < r.output.size()) {
      const size_t comma = r.output.find(',', line + 1);
      const size_t next = r.output.find(',', comma + 1);
      ids += (ids.empty() ? "" : " ") + r.output.substr(comma + 1, next - comma - 1);
      line = r.output.find('\n', line + 1);
    }
    return ids;
  }
  storage_test::TempDir dir_;
  // Declared after dir_, because members are initialised in that order and this one uses it.
  std::string db_ = dir_.File("c.dat");
};

TEST_F(MoviroDbFilter, DumpPrintsTheAcceptedRecords) {
  EXPECT_EQ(DumpIds("--filter \"[parent_id] = 0 AND [name] LIKE 'D%'\""), "1 2");
  EXPECT_EQ(DumpIds("--filter \"name = 'd*'\" --filter-options case-insensitive"), "1 2 3");
  // Without partial matching the star is an ordinary character. No name equals "d*", so the dump
  // has no records but still succeeds.
  EXPECT_EQ(DumpIds("--filter \"name = 'd*'\" --filter-options case-insensitive,no-partial"), "");
  // By name, Downloading (1) comes before Music (4), whatever order the IN list has.
  EXPECT_EQ(DumpIds("--filter \"id IN (4, 1)\" --index ByName"), "1 4");
  EXPECT_EQ(DumpIds("--filter ''"), "1 2 3 4");
}

TEST_F(MoviroDbFilter, BadFiltersGiveOneLine) {
  const struct {
    const char* options;
    const char* line;
  } cases[] = {
      {"--filter \"name =\"", "moviro-db dump: 需要表达式却发现 nothing\n"},
      {"--filter \"nosuch = 1\"", "moviro-db dump: 字段“nosuch”未找到\n"},
      {"--filter \"name = 1\"", "moviro-db dump: 表达式中类型不匹配\n"},
  };
  for (const auto& c : cases) {
    const Result r = RunTool("dump " + db_ + " category --password wkp " + c.options);
    EXPECT_EQ(r.status, 1);
    // Compares the whole output, so an extra line on stdout or stderr fails the test too.
    EXPECT_EQ(r.output, c.line);
  }
  const Result r = RunTool("dump " + db_ + " category --password wkp --filter-options no-partial");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("--filter-options needs --filter"), std::string::npos) << r.output;
}

TEST_F(MoviroDbFilter, FindLocatesByFields) {
  Result r = RunTool("find " + db_ + " category name=music --case-insensitive --password wkp");
  // A hit prints one line per field, name and value split by a tab.
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("id\t4\n"), std::string::npos) << r.output;
  // Both fields must match at once: "Dr" as the start of the name, and parent 1, which only Drafts
  // has.
  r = RunTool("find " + db_ + " category parent_id=1 name=Dr --partial --password wkp");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("name\tDrafts\n"), std::string::npos) << r.output;
  // Without the option case counts, so "music" misses Music; a miss is exit status 1 with a
  // message.
  r = RunTool("find " + db_ + " category name=music --password wkp");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "moviro-db: no record of \"category\" matches\n");
  r = RunTool("find " + db_ + " category name --password wkp");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("is not FIELD=VALUE"), std::string::npos) << r.output;
}

}  // namespace
