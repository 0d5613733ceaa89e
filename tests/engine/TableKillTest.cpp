// A writer that dies at any point of an operation: for N = 1, 2, ... the file
// system fails the Nth call and every one after it (the handle then closes,
// dropping the lock as a dead process's would); the next writer appends, the
// check finds nothing, and the killed operation is there wholly or not at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/TableCheck.h"
#include "engine/TableTestSupport.h"
#include "engine/TinyTableIO.h"
#include "platform/FileSystem.h"
#include "platform/doubles/FaultFileSystem.h"

namespace engine {
namespace {

using table_test::RecordImage;
using Rows = std::multiset<std::pair<int32_t, std::string>>;  // k, name

void CreateTable(TTinyDBFileIO& io) {
  ASSERT_TRUE(
      io.CreateTable("t", {NewFieldItem("id", ftAutoInc), NewFieldItem("k", ftInteger),
                           NewFieldItem("name", ftString, 12), NewFieldItem("data", ftBlob)}));
  ASSERT_TRUE(io.CreateIndex("t", "byk", tiUnique, {"k"}));
  ASSERT_TRUE(io.CreateIndex("t", "byname", tiDescending | tiCaseInsensitive, {"name"}));
}

void Append(TTinyTableIO& table, int32_t k, const std::string& name) {
  RecordImage rec(table);
  rec.Set<int32_t>(0, 0).Set<int32_t>(1, k).SetText(2, name).SetBlob(3, std::string(70, 'b'));
  table.AppendRecordData(rec.Buffers(), true);
}

Rows LiveRows(TTinyTableIO& table) {
  Rows rows;
  for (int32_t slot = 0; slot < table.IndexListCount(); ++slot) {
    Rows inSlot;
    const TIndexList& list = table.IndexLists(slot);
    for (int32_t pos = 0; pos < list.Count(); ++pos) {
      RecordImage rec(table);
      table.ReadRecordData(rec.Buffers(), list, pos);
      inSlot.emplace(rec.Get<int32_t>(1), rec.Text(2));
    }
    if (slot == 0) rows = inSlot;
    EXPECT_EQ(inSlot, rows) << "list " << slot << " differs from the physical list";
  }
  return rows;
}

// Finds the live record with key k in the physical list.
int32_t PhysPosOfKey(TTinyTableIO& table, int32_t k) {
  const TIndexList& phys = table.PhysicalList();
  for (int32_t pos = 0; pos < phys.Count(); ++pos) {
    RecordImage rec(table);
    table.ReadRecordData(rec.Buffers(), phys, pos);
    if (rec.Get<int32_t>(1) == k) return pos;
  }
  return -1;
}

struct Operation {
  const char* name;
  int32_t existing;  // records before the operation
  // Runs the operation on the open file; the table is open when hasTable.
  std::function<void(TTinyDBFileIO&, TTinyTableIO*)> run;
  // The rows when the operation happened, given the rows before.
  std::function<Rows(Rows)> after;
  bool hasTable = true;
};

class TableKillTest : public ::testing::TestWithParam<Operation> {};

TEST_P(TableKillTest, KilledOperationIsWholeOrAbsent) {
  const Operation& op = GetParam();
  table_test::TempDir dir;
  const std::string seed = dir.File("seed.dat");
  const std::string path = dir.File("work.dat");
  // Coded data everywhere but in the large case, whose many checks would
  // otherwise spend their time deciphering.
  table_test::CreateDb(seed, {.encrypt = op.existing < 1000, .compress = op.existing < 1000});
  Rows before;
  {
    table_test::FastLockLink link;
    auto io = table_test::OpenDb(seed, &link);
    if (op.hasTable) {
      CreateTable(*io);
      TTinyTableIO table(*io);
      table.SetTableName("t");
      table.Open();
      for (int32_t n = 0; n < op.existing; ++n) {
        Append(table, n * 10, "Name" + std::to_string(n % 13));
        before.emplace(n * 10, "Name" + std::to_string(n % 13));
      }
      // One deleted record, so that chains pass deleted records too.
      if (op.existing > 2) table.DeleteRecordData(PhysPosOfKey(table, 10));
      if (op.existing > 2) before.erase(before.find({10, "Name1"}));
    }
  }
  const Rows whole = op.after(before);

  bool completed = false;
  for (uint64_t killAt = 1; !completed && killAt < 400; ++killAt) {
    SCOPED_TRACE("killed at call " + std::to_string(killAt));
    std::filesystem::copy_file(seed, path, std::filesystem::copy_options::overwrite_existing);
    {
      platform::FaultFileSystem faults(platform::PosixFileSystem());
      table_test::FastLockLink link;
      auto io = table_test::OpenDb(path, &link, faults);
      std::unique_ptr<TTinyTableIO> table;
      if (op.hasTable) {
        table = std::make_unique<TTinyTableIO>(*io);
        table->SetTableName("t");
        table->Open();
      }
      faults.FailAt(faults.Operations() + killAt,
                    killAt % 2 ? platform::FaultFileSystem::Fault::kError
                               : platform::FaultFileSystem::Fault::kShortWrite,
                    true);
      try {
        op.run(*io, table.get());
        completed = !faults.Failed();
      } catch (const std::exception&) {
        ASSERT_TRUE(faults.Failed());
      }
    }
    // The next writer.
    table_test::FastLockLink link;
    auto io = table_test::OpenDb(path, &link);
    if (!op.hasTable) {
      std::vector<std::string> names;
      io->GetTableNames(names);
      EXPECT_TRUE(names.empty() || names == std::vector<std::string>{"t"});
      if (names.empty()) CreateTable(*io);
    }
    TTinyTableIO table(*io);
    table.SetTableName("t");
    ASSERT_NO_THROW(table.Open());
    ASSERT_NO_THROW(Append(table, 999999, "after"));
    Rows rows = LiveRows(table);
    rows.erase(rows.find({999999, "after"}));
    if (op.hasTable) {
      EXPECT_TRUE(rows == before || rows == whole);
    }
    for (const TCheckIssue& issue : CheckDatabaseFile(*io)) ADD_FAILURE() << issue.Text;
  }
  EXPECT_TRUE(completed);
}

Rows With(Rows rows, std::pair<int32_t, std::string> row) {
  rows.insert(std::move(row));
  return rows;
}
Rows Without(Rows rows, std::pair<int32_t, std::string> row) {
  rows.erase(rows.find(row));
  return rows;
}

Operation AppendOp(int32_t existing) {
  return {"append", existing, [](TTinyDBFileIO&, TTinyTableIO* t) { Append(*t, -5, "middle"); },
          [](Rows r) {
            return With(std::move(r), {-5, "middle"});
          }};
}

const Operation kOperations[] = {
    AppendOp(0),
    AppendOp(3),
    AppendOp(1024),
    {"rewrite", 5,
     [](TTinyDBFileIO&, TTinyTableIO* t) {
       RecordImage rec(*t);
       const int32_t pos = PhysPosOfKey(*t, 20);
       t->ReadRecordData(rec.Buffers(), t->PhysicalList(), pos);
       // A blob larger than its old area goes to the end of the file; one
       // rewritten in place inside its area is not covered (its header and
       // bytes are two writes).
       std::string blob;
       for (int i = 0; i < 300; ++i) blob += static_cast<char>(i * 7919 % 251);
       rec.Set<int32_t>(1, 35).SetText(2, "AAA").SetBlob(3, blob);
       t->ModifyRecordData(rec.Buffers(), pos, {}, true);
     },
     [](Rows r) {
       return With(Without(std::move(r), {20, "Name2"}), {35, "AAA"});
     }},
    {"delete", 5,
     [](TTinyDBFileIO&, TTinyTableIO* t) { t->DeleteRecordData(PhysPosOfKey(*t, 30), true); },
     [](Rows r) {
       return Without(std::move(r), {30, "Name3"});
     }},
    {"create-index", 0,
     [](TTinyDBFileIO& io, TTinyTableIO*) {
       io.CreateIndex("t", "byid", 0, {"id", "k"});
     },
     [](Rows r) { return r; }},
    {"create-table", 0, [](TTinyDBFileIO& io, TTinyTableIO*) { CreateTable(io); },
     [](Rows r) { return r; }, false},
};

INSTANTIATE_TEST_SUITE_P(Operations, TableKillTest, ::testing::ValuesIn(kOperations),
                         [](const auto& info) {
                           std::string name = std::string(info.param.name) + "_" +
                                              std::to_string(info.param.existing);
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
}  // namespace engine
