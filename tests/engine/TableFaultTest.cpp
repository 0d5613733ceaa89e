// A write that fails at every possible point of an append: the lock is always
// released, the error reaches the caller, and the file still loads.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/DatabaseError.h"
#include "engine/TableTestSupport.h"
#include "engine/TinyTableIO.h"
#include "platform/FileSystem.h"
#include "platform/doubles/FaultFileSystem.h"
#include "platform/posix/PosixServices.h"

namespace engine {
namespace {

using table_test::RecordImage;

// Gives up at once when another handle holds the file lock.
struct NoWaitLink : TTinyDatabaseLink {
  int32_t LockRetryCount() const override { return 1; }
  int32_t LockWaitTime() const override { return 0; }
};

class TableFaultTest : public ::testing::TestWithParam<int32_t> {};

TEST_P(TableFaultTest, FailedAppendReleasesLockAndLeavesLoadableFile) {
  const int32_t existing = GetParam();
  table_test::TempDir dir;
  const std::string seed = dir.File("seed.dat");
  const std::string path = dir.File("work.dat");
  table_test::CreateDb(seed, {.encrypt = true, .verify = true});
  {
    table_test::FastLockLink link;
    auto io = table_test::OpenDb(seed, &link);
    ASSERT_TRUE(
        io->CreateTable("t", {NewFieldItem("id", ftAutoInc), NewFieldItem("name", ftString, 8),
                              NewFieldItem("data", ftBlob)}));
    ASSERT_TRUE(io->CreateIndex("t", "by_name", 0, {"name"}));
    TTinyTableIO table(*io);
    table.SetTableName("t");
    table.Open();
    RecordImage rec(table);
    for (int32_t n = 0; n < existing; ++n) {
      rec.Set<int32_t>(0, 0).SetText(1, "n" + std::to_string(n % 7)).SetBlob(2, "x");
      table.AppendRecordData(rec.Buffers(), false);
    }
  }

  bool passed = false;
  for (uint64_t failAt = 1; !passed && failAt < 200; ++failAt) {
    SCOPED_TRACE("failure at operation " + std::to_string(failAt));
    std::filesystem::copy_file(seed, path, std::filesystem::copy_options::overwrite_existing);
    platform::FaultFileSystem faults(platform::PosixFileSystem());
    table_test::FastLockLink link;
    {
      auto io = table_test::OpenDb(path, &link, faults);
      TTinyTableIO table(*io);
      table.SetTableName("t");
      table.Open();
      RecordImage rec(table);
      rec.Set<int32_t>(0, 0).SetText(1, "new").SetBlob(2, std::string(100, 'b'));
      faults.FailAt(faults.Operations() + failAt,
                    failAt % 2 ? platform::FaultFileSystem::Fault::kError
                               : platform::FaultFileSystem::Fault::kShortWrite);
      try {
        table.AppendRecordData(rec.Buffers(), true);
        passed = !faults.Failed();
      } catch (const std::exception&) {
        EXPECT_TRUE(faults.Failed());
      }
      faults.Disarm();
      // Another handle gets the lock at once.
      NoWaitLink noWait;
      auto other = table_test::OpenDb(path, &noWait);
      EXPECT_NO_THROW(other->Lock());
      other->Unlock();
    }
    // The file reopens and takes the next record.
    auto io = table_test::OpenDb(path, &link);
    TTinyTableIO table(*io);
    table.SetTableName("t");
    ASSERT_NO_THROW(table.Open());
    EXPECT_GE(table.TableHeader().RecordTotal, existing);
    // A half-written record never shows as live: either the append is whole
    // in every list or it is in none.
    const int32_t live = table.PhysicalList().Count();
    EXPECT_TRUE(live == existing || live == existing + 1) << live;
    for (int32_t slot = 1; slot < table.IndexListCount(); ++slot)
      EXPECT_EQ(table.IndexLists(slot).Count(), live);
    RecordImage rec(table);
    rec.Set<int32_t>(0, 0).SetText(1, "after").SetBlob(2, "y");
    const int32_t before = table.PhysicalList().Count();
    try {
      table.AppendRecordData(rec.Buffers(), false);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
    EXPECT_EQ(table.PhysicalList().Count(), before + 1);
  }
  EXPECT_TRUE(passed);
}

// No record yet, a few, and one whose append starts new blocks.
INSTANTIATE_TEST_SUITE_P(ExistingRecords, TableFaultTest, ::testing::Values(0, 3, 1024));

}  // namespace
}  // namespace engine
