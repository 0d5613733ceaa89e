// Two processes appending to and deleting from one table at the same time.
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <set>

#include "engine/DatabaseError.h"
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

// Random appends, rewrites of keys and deletes by two processes on one table
// whose keys interleave: each writer's unique checks and chain links must hold
// up against the other's changes made since it loaded the table.
constexpr int kRandomOperations = 600;

std::string RandomName(std::mt19937& rng) {
  std::string name;
  for (int k = 0; k < 3; ++k) name += static_cast<char>((rng() % 2 ? 'a' : 'A') + rng() % 4);
  return name;
}

// Each writer's keys are k * 2 + id, so the two sets interleave but never meet
// (a key given up by a rewrite or delete may come back);
// the tag is unique without regard to case and follows the key.
// The writers take turns (a token passed through two pipes), a few operations
// each, so that every turn starts on a table the other has just changed.
int RandomWriter(const std::string& path, int32_t id, int myTurn, int otherTurn,
                 const std::string& survivors) {
  SharedTable shared(path);
  TTinyTableIO& table = shared.table;
  RecordImage rec(table);
  std::mt19937 rng(static_cast<uint32_t>(id) * 104729u);
  std::map<int32_t, std::pair<int32_t, std::string>> mine;  // record number -> key, name
  std::set<int32_t> used;                                   // keys of this writer's live records
  // A key of this writer's parity that none of its live records holds.
  auto freshKey = [&] {
    int32_t key;
    do key = static_cast<int32_t>(rng() % 3000) * 2 + id;
    while (used.count(key));
    used.insert(key);
    return key;
  };
  auto fill = [&](int32_t key, const std::string& name) {
    std::string tag = "t" + std::to_string(key);
    if (rng() % 2) tag[0] = 'T';
    rec.Set<int32_t>(0, key).SetText(1, name).SetText(2, tag);
  };
  for (int op = 0; op < kRandomOperations; ++op) {
    if (op % 3 == 0) {
      char token;
      if (op > 0 && ::write(otherTurn, "t", 1) != 1) return 2;
      if (::read(myTurn, &token, 1) != 1) return 2;
    }
    // Mostly rewrites and deletes once each writer has records: those leave
    // the table header as it was.
    const uint32_t pick = op < 60 ? 0 : 2 + rng() % 8;
    if (mine.empty() || pick < 3) {
      const int32_t key = freshKey();
      const std::string name = RandomName(rng);
      fill(key, name);
      int32_t recIndex = -1;
      table.AppendRecordData(rec.Buffers(), false,
                             [&](int32_t index, int32_t, const TRecordRef& ref) {
                               if (index == -1) recIndex = ref.RecIndex;
                             });
      mine[recIndex] = {key, name};
      continue;
    }
    auto it = mine.begin();
    std::advance(it, static_cast<long>(rng() % mine.size()));
    const int32_t physPos = table.PhysicalPosOf(it->first);
    if (physPos < 0) return 3;
    used.erase(it->second.first);
    if (pick < 8) {
      const int32_t key = freshKey();
      const std::string name = RandomName(rng);
      fill(key, name);
      table.ModifyRecordData(rec.Buffers(), physPos);
      it->second = {key, name};
    } else {
      table.DeleteRecordData(physPos);
      mine.erase(it);
    }
  }
  if (::write(otherTurn, "t", 1) != 1) return 2;
  std::ofstream out(survivors);
  for (const auto& [recIndex, row] : mine) out << row.first << " " << row.second << "\n";
  return out.good() ? 0 : 4;
}

TEST(TableProcessTest, RandomWritersKeepEveryIndexInStep) {
  table_test::TempDir dir;
  const std::string path = dir.File("shared.dat");
  table_test::CreateDb(path, {});
  {
    table_test::FastLockLink link;
    auto io = table_test::OpenDb(path, &link);
    ASSERT_TRUE(
        io->CreateTable("t", {NewFieldItem("key", ftInteger), NewFieldItem("name", ftString, 8),
                              NewFieldItem("tag", ftString, 12)}));
    ASSERT_TRUE(io->CreateIndex("t", "by_key", tiUnique, {"key"}));
    ASSERT_TRUE(io->CreateIndex("t", "by_name", tiDescending | tiCaseInsensitive, {"name", "key"}));
    ASSERT_TRUE(io->CreateIndex("t", "by_tag", tiUnique | tiCaseInsensitive, {"tag"}));
  }
  int turn[2][2];
  ASSERT_EQ(::pipe(turn[0]), 0);
  ASSERT_EQ(::pipe(turn[1]), 0);
  std::vector<std::unique_ptr<testsupport::Child>> children;
  for (int32_t id = 0; id <= 1; ++id)
    children.push_back(std::make_unique<testsupport::Child>([&, id] {
      return RandomWriter(path, id, turn[id][0], turn[1 - id][1],
                          dir.File("rows" + std::to_string(id)));
    }));
  ASSERT_EQ(::write(turn[0][1], "t", 1), 1);
  for (auto& child : children) ASSERT_EQ(child->Wait(), 0);
  for (auto& p : turn) {
    ::close(p[0]);
    ::close(p[1]);
  }

  std::multiset<std::pair<int32_t, std::string>> expected;
  for (int id = 0; id <= 1; ++id) {
    std::ifstream in(dir.File("rows" + std::to_string(id)));
    int32_t key;
    std::string name;
    while (in >> key >> name) expected.emplace(key, name);
  }
  SharedTable shared(path);
  TTinyTableIO& table = shared.table;
  RecordImage rec(table);
  for (int32_t slot = 0; slot < table.IndexListCount(); ++slot) {
    SCOPED_TRACE("list " + std::to_string(slot));
    std::multiset<std::pair<int32_t, std::string>> found;
    for (int32_t p = 0; p < table.IndexLists(slot).Count(); ++p) {
      table.ReadRecordData(rec.Buffers(), table.IndexLists(slot), p);
      found.emplace(rec.Get<int32_t>(0), rec.Text(1));
    }
    EXPECT_EQ(found, expected);
  }
  for (const auto& issue : CheckDatabaseFile(*shared.io))
    ADD_FAILURE() << issue.Offset << ": " << issue.Text;
}

// A writer killed with SIGKILL at random moments of its appends: no
// acknowledged record is lost, none shows twice, and after the next writer
// the file checks clean.
TEST(TableProcessTest, WriterKilledAtRandomLeavesASoundFile) {
  table_test::TempDir dir;
  const std::string path = dir.File("killed.dat");
  table_test::CreateDb(path, {.compress = true});
  {
    table_test::FastLockLink link;
    auto io = table_test::OpenDb(path, &link);
    ASSERT_TRUE(
        io->CreateTable("t", {NewFieldItem("key", ftInteger), NewFieldItem("name", ftString, 16),
                              NewFieldItem("data", ftBlob), NewFieldItem("id", ftAutoInc)}));
    ASSERT_TRUE(io->CreateIndex("t", "by_key", tiUnique, {"key"}));
    ASSERT_TRUE(io->CreateIndex("t", "by_name", tiDescending, {"name"}));
  }
  std::mt19937 rng(20261224u);
  std::set<int32_t> acknowledged;
  for (int round = 0; round < 30; ++round) {
    int acks[2];
    ASSERT_EQ(::pipe(acks), 0);
    testsupport::Child child([&, round] {
      ::close(acks[0]);
      SharedTable shared(path);
      RecordImage rec(shared.table);
      std::mt19937 local(static_cast<uint32_t>(round));
      for (int32_t n = 0;; ++n) {
        // Keys interleave with earlier rounds', so records land mid-chain.
        const int32_t key = static_cast<int32_t>(local() % 1000000) * 100 + round;
        rec.Set<int32_t>(0, key).SetText(1, "n" + std::to_string(key % 977));
        rec.SetBlob(2, std::string(static_cast<size_t>(local() % 300), 'z')).Set<int32_t>(3, 0);
        try {
          shared.table.AppendRecordData(rec.Buffers(), false);
        } catch (const EDatabaseError&) {
          continue;  // a key drawn twice
        }
        if (::write(acks[1], &key, sizeof key) != sizeof key) return 5;
      }
    });
    ::close(acks[1]);
    ::usleep(static_cast<useconds_t>(2000 + rng() % 8000));
    child.Kill();
    for (int32_t key; ::read(acks[0], &key, sizeof key) == sizeof key;) acknowledged.insert(key);
    ::close(acks[0]);
  }
  SharedTable shared(path);
  TTinyTableIO& table = shared.table;
  RecordImage rec(table);
  rec.Set<int32_t>(0, -1).SetText(1, "after").SetBlob(2, "").Set<int32_t>(3, 0);
  table.AppendRecordData(rec.Buffers(), false);
  for (int32_t slot = 0; slot < table.IndexListCount(); ++slot) {
    SCOPED_TRACE("list " + std::to_string(slot));
    std::multiset<int32_t> found;
    for (int32_t p = 0; p < table.IndexLists(slot).Count(); ++p) {
      table.ReadRecordData(rec.Buffers(), table.IndexLists(slot), p);
      found.insert(rec.Get<int32_t>(0));
    }
    for (int32_t key : found) EXPECT_EQ(found.count(key), 1u) << key;
    for (int32_t key : acknowledged) EXPECT_EQ(found.count(key), 1u) << key;
    EXPECT_LE(found.size(), acknowledged.size() + 31);  // one unacknowledged per kill
  }
  for (const auto& issue : CheckDatabaseFile(*shared.io))
    ADD_FAILURE() << issue.Offset << ": " << issue.Text;
}

}  // namespace
}  // namespace engine
