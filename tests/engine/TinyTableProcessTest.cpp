// Two processes on one table: while one has the table open, the other posts;
// the first one's next write finds the table changed, and its view is rebuilt
// from the current lists with the cursor on its own record.
#include <unistd.h>

#include <gtest/gtest.h>

#include "DataSetTestSupport.h"
#include "platform/ProcessTestSupport.h"

namespace {

using namespace dataset_test;

// Opens the table in a child process when the parent says so, appends id and
// changes the name of record `renameId` when it is there.
int OtherProcess(const std::string& path, int goFd, int64_t id, int64_t renameId) {
  char go;
  if (::read(goFd, &go, 1) != 1) return 2;
  engine::TTinyTable t(nullptr);
  OpenTable(t, path, "category", "ById");
  AppendCategory(t, id, "other");
  if (renameId > 0 && t.FindKey("ById", {renameId})) {
    t.Edit();
    t.FieldByName("name").SetAsString("renamed by other");
    t.Post();
  }
  t.Close();
  return 0;
}

struct Pipe {
  Pipe() {
    if (::pipe(fds) != 0) std::abort();
  }
  ~Pipe() {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  void Go() { (void)!::write(fds[1], "g", 1); }
  int fds[2];
};

TEST(TinyTableProcessTest, ViewsStayRightAfterTheOtherProcessWrote) {
  TempDir dir;
  const std::string path = dir.File("shared.dat");
  CreateCategoryDb(path);
  Pipe first, second;
  testsupport::Child a([&] { return OtherProcess(path, first.fds[0], 10, 2); });
  testsupport::Child b([&] { return OtherProcess(path, second.fds[0], 7, 0); });

  engine::TTinyTable t(nullptr);
  OpenTable(t, path, "category", "ById");
  for (int id : {1, 2, 3}) AppendCategory(t, id, "mine");
  first.Go();
  ASSERT_EQ(a.Wait(), 0);
  // The view still shows what this process saw.
  EXPECT_EQ(Ids(t), (std::vector<int64_t>{1, 2, 3}));

  AppendCategory(t, 5, "mine");  // finds the table changed
  EXPECT_EQ(t.FieldByName("id").AsInteger(), 5);
  EXPECT_EQ(t.RecNo(), 4);
  EXPECT_EQ(Ids(t), (std::vector<int64_t>{1, 2, 3, 5, 10}));
  ASSERT_TRUE(t.FindKey("ById", {int64_t{2}}));
  EXPECT_EQ(t.FieldByName("name").AsString(), "renamed by other");

  second.Go();
  ASSERT_EQ(b.Wait(), 0);
  ASSERT_TRUE(t.FindKey("ById", {int64_t{3}}));
  t.Edit();
  t.FieldByName("id").SetAsInteger(30);
  t.Post();
  EXPECT_EQ(t.FieldByName("id").AsInteger(), 30);
  EXPECT_EQ(t.RecNo(), 6);
  EXPECT_EQ(Ids(t), (std::vector<int64_t>{1, 2, 5, 7, 10, 30}));
  ASSERT_TRUE(t.FindKey("ById", {int64_t{7}}));
  t.Delete();
  EXPECT_EQ(t.FieldByName("id").AsInteger(), 10);
  EXPECT_EQ(Ids(t), (std::vector<int64_t>{1, 2, 5, 10, 30}));
  t.Close();

  OpenTable(t, path, "category", "ById");
  EXPECT_EQ(Ids(t), (std::vector<int64_t>{1, 2, 5, 10, 30}));
  t.Close();
  std::string out;
  EXPECT_EQ(table_test::RunMoviroDb("check '" + path + "'", &out), 0) << out;
}

}  // namespace
