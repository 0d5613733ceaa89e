// Two processes appending to and deleting from one table at the same time.
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <set>

#include "engine/TableCheck.h"
#include "engine/TableTestSupport.h"
#include "engine/TinyTableIO.h"
#include "platform/ProcessTestSupport.h"

namespace engine {
namespace {

using table_test::RecordImage;

constexpr int kOperations = 2000;

// The shared file as one process opens it, with its table "t" open.
struct SharedTable {
  explicit SharedTable(const std::string& path) : io(table_test::OpenDb(path, &link)), table(*io) {
    table.SetTableName("t");
    table.Open();
  }
  table_test::FastLockLink link;
  std::unique_ptr<TTinyDBFileIO> io;
  TTinyTableIO table;
};

// One writer: appends records with its own keys and deletes some of them again;
// writes the keys it left in the table to survivorsPath. Returns the exit code.
int Writer(const std::string& path, int32_t id, int startFd, const std::string& survivorsPath) {
  char go;
  if (::read(startFd, &go, 1) != 1) return 2;
  SharedTable shared(path);
  TTinyTableIO& table = shared.table;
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
  std::vector<std::unique_ptr<testsupport::Child>> children;
  for (int32_t id = 1; id <= 2; ++id)
    children.push_back(std::make_unique<testsupport::Child>([&, id] {
      return Writer(path, id, start[0], dir.File("survivors" + std::to_string(id)));
    }));
  ASSERT_EQ(::write(start[1], "gg", 2), 2);
  for (auto& child : children) ASSERT_EQ(child->Wait(), 0);  // -1: killed by a signal
  ::close(start[0]);
  ::close(start[1]);

  std::multiset<int32_t> expected;
  for (int id = 1; id <= 2; ++id) {
    std::ifstream in(dir.File("survivors" + std::to_string(id)));
    for (int32_t key; in >> key;) expected.insert(key);
  }
  ASSERT_GT(expected.size(), 2u * kOperations / 2);

  SharedTable shared(path);
  TTinyTableIO& table = shared.table;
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
  for (const auto& issue : CheckDatabaseFile(*shared.io))
    ADD_FAILURE() << issue.Offset << ": " << issue.Text;
  std::string report;
  EXPECT_EQ(table_test::RunMoviroDb("check '" + path + "'", &report), 0) << report;
}

}  // namespace
}  // namespace engine
