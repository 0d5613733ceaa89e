// Two processes appending to and deleting from one table at the same time.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <set>

#include "engine/TableCheck.h"
#include "engine/TableTestSupport.h"
#include "engine/TinyTableIO.h"

namespace engine {
namespace {

using table_test::RecordImage;

constexpr int kOperations = 2000;

// One writer: appends records with its own keys and deletes some of them again;
// writes the keys it left in the table to survivorsPath. Returns the exit code.
int Writer(const std::string& path, int32_t id, int startFd, const std::string& survivorsPath) {
  char go;
  if (::read(startFd, &go, 1) != 1) return 2;
  table_test::FastLockLink link;
  auto io = table_test::OpenDb(path, &link);
  TTinyTableIO table(*io);
  table.SetTableName("t");
  table.Open();
  RecordImage rec(table);
  std::mt19937 rng(static_cast<uint32_t>(id) * 7919u);
  std::vector<std::pair<int32_t, int32_t>> mine;  // key, record number
  for (int op = 0; op < kOperations; ++op) {
    if (mine.empty() || rng() % 5 != 0) {
      const int32_t key = id * 100000 + op;
      rec.Set<int32_t>(0, key).SetText(1, "w" + std::to_string(id) + "-" + std::to_string(op));
      int32_t recIndex = -1;
      table.AppendRecordData(rec.Buffers(), false,
                             [&](int32_t index, int32_t, const TRecordRef& ref) {
                               if (index == -1) recIndex = ref.RecIndex;
                             });
      mine.emplace_back(key, recIndex);
    } else {
      const size_t pick = rng() % mine.size();
      // Positions may shift while the other writer works: find the record by number.
      const int32_t physPos = table.PhysicalPosOf(mine[pick].second);
      if (physPos < 0) return 3;
      table.DeleteRecordData(physPos);
      mine.erase(mine.begin() + static_cast<std::ptrdiff_t>(pick));
    }
  }
  std::ofstream out(survivorsPath);
  for (const auto& [key, recIndex] : mine) out << key << "\n";
  return out.good() ? 0 : 4;
}

pid_t Fork(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    int code = 99;
    try {
      code = body();
    } catch (...) {
      code = 98;
    }
    ::_exit(code);
  }
  return pid;
}

TEST(TableProcessTest, TwoWritersLoseNothing) {
  table_test::TempDir dir;
  const std::string path = dir.File("shared.dat");
  table_test::CreateDb(path, {.encrypt = true});
  {
    table_test::FastLockLink link;
    auto io = table_test::OpenDb(path, &link);
    ASSERT_TRUE(
        io->CreateTable("t", {NewFieldItem("key", ftInteger), NewFieldItem("name", ftString, 16)}));
    ASSERT_TRUE(io->CreateIndex("t", "by_key", tiUnique, {"key"}));
    ASSERT_TRUE(io->CreateIndex("t", "by_name", tiDescending, {"name"}));
  }
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  std::vector<pid_t> children;
  for (int32_t id = 1; id <= 2; ++id)
    children.push_back(Fork([&, id] {
      return Writer(path, id, start[0], dir.File("survivors" + std::to_string(id)));
    }));
  ASSERT_EQ(::write(start[1], "gg", 2), 2);
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
  }
  ::close(start[0]);
  ::close(start[1]);

  std::multiset<int32_t> expected;
  for (int id = 1; id <= 2; ++id) {
    std::ifstream in(dir.File("survivors" + std::to_string(id)));
    for (int32_t key; in >> key;) expected.insert(key);
  }
  ASSERT_GT(expected.size(), 2u * kOperations / 2);

  table_test::FastLockLink link;
  auto io = table_test::OpenDb(path, &link);
  TTinyTableIO table(*io);
  table.SetTableName("t");
  table.Open();
  RecordImage rec(table);
  for (int32_t slot = 0; slot < table.IndexListCount(); ++slot) {
    SCOPED_TRACE("list " + std::to_string(slot));
    std::multiset<int32_t> found;
    for (int32_t p = 0; p < table.IndexLists(slot).Count(); ++p) {
      table.ReadRecordData(rec.Buffers(), table.IndexLists(slot), p);
      found.insert(rec.Get<int32_t>(0));
    }
    EXPECT_EQ(found, expected);
  }
  for (const auto& issue : CheckDatabaseFile(*io))
    ADD_FAILURE() << issue.Offset << ": " << issue.Text;
  std::string report;
  EXPECT_EQ(table_test::RunMoviroDb("check '" + path + "'", &report), 0) << report;
}

}  // namespace
}  // namespace engine
