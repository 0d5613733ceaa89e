// moviro-db's record commands on a file the engine writes.
#include <gtest/gtest.h>

#include "engine/TableTestSupport.h"
#include "engine/TinyTableIO.h"

namespace engine {
namespace {

using table_test::RunMoviroDb;

class RecordCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("cmd.dat");
    table_test::CreateDb(path_, {.encrypt = true, .compress = true});
    auto io = table_test::OpenDb(path_, &link_);
    ASSERT_TRUE(io->CreateTable("category",
                                {NewFieldItem("id", ftAutoInc), NewFieldItem("name", ftString, 20),
                                 NewFieldItem("icon", ftBlob)}));
    ASSERT_TRUE(io->CreateIndex("category", "by_name", tiDescending, {"name"}));
  }
  std::string Q() const { return "'" + path_ + "'"; }

  table_test::TempDir dir_;
  std::string path_;
  table_test::FastLockLink link_;
};

TEST_F(RecordCommandsTest, InsertDumpDeleteCheck) {
  std::string out;
  ASSERT_EQ(
      RunMoviroDb("insert " + Q() +
                      " category --json '[{\"name\":\"b\",\"icon\":\"AAEC\"},{\"name\":\"a\"},"
                      "{\"id\":7,\"name\":\"c\"}]'",
                  &out),
      0)
      << out;
  EXPECT_EQ(out, "record 0\nrecord 1\nrecord 2\n");

  ASSERT_EQ(RunMoviroDb("dump " + Q() + " category --csv", &out), 0) << out;
  EXPECT_EQ(out, "recno,id,name,icon\n0,1,b,AAEC\n1,2,a,\n2,7,c,\n");
  ASSERT_EQ(RunMoviroDb("dump " + Q() + " category --index by_name --json", &out), 0) << out;
  EXPECT_EQ(out,
            "{\"category\": [\n"
            "  {\"recno\": 2, \"id\": 7, \"name\": \"c\", \"icon\": \"\"},\n"
            "  {\"recno\": 0, \"id\": 1, \"name\": \"b\", \"icon\": \"AAEC\"},\n"
            "  {\"recno\": 1, \"id\": 2, \"name\": \"a\", \"icon\": \"\"}\n"
            "]}\n");

  ASSERT_EQ(RunMoviroDb("delete " + Q() + " category --record 0", &out), 0) << out;
  EXPECT_EQ(RunMoviroDb("delete " + Q() + " category --record 0", &out), 1) << out;
  ASSERT_EQ(RunMoviroDb("dump " + Q() + " category", &out), 0) << out;
  EXPECT_EQ(out, "# category\nrecno\tid\tname\ticon\n1\t2\ta\t\n2\t7\tc\t\n");
  ASSERT_EQ(RunMoviroDb("check " + Q(), &out), 0) << out;
  EXPECT_EQ(out, "no issues\n");

  // What the engine reads back is what the tool wrote.
  auto io = table_test::OpenDb(path_, &link_);
  TTinyTableIO table(*io);
  table.SetTableName("category");
  table.Open();
  EXPECT_EQ(table.PhysicalList().Count(), 2);
  EXPECT_EQ(table.TableHeader().AutoIncCounter, 7);
}

TEST_F(RecordCommandsTest, BadRowsWriteNothing) {
  std::string out;
  EXPECT_EQ(
      RunMoviroDb("insert " + Q() + " category --json '[{\"name\":\"ok\"},{\"nope\":1}]'", &out),
      1);
  EXPECT_NE(out.find("row 1: no field \"nope\""), std::string::npos) << out;
  EXPECT_EQ(RunMoviroDb("insert " + Q() + " category --json '[{\"name\":\"" + std::string(21, 'x') +
                            "\"}]'",
                        &out),
            1);
  EXPECT_EQ(RunMoviroDb("insert " + Q() + " category --json '[1'", &out), 1);
  ASSERT_EQ(RunMoviroDb("dump " + Q() + " category --csv", &out), 0);
  EXPECT_EQ(out, "recno,id,name,icon\n");
}

TEST_F(RecordCommandsTest, CheckReportsDamageAndFails) {
  std::string out;
  ASSERT_EQ(
      RunMoviroDb("insert " + Q() + " category --json '[{\"name\":\"a\"},{\"name\":\"b\"}]'", &out),
      0);
  {
    auto io = table_test::OpenDb(path_, &link_);
    TTinyTableIO table(*io);
    table.SetTableName("category");
    table.Open();
    // Record 1's link in the name index points back at itself.
    const int32_t block = table.IdxTabBlockOffsets()[1][0];
    uint8_t raw[4];
    format::EncodeInt32(raw, 1);
    io->WriteBuffer(block + 4 + 8 * 1 + 4, raw, 4);
  }
  EXPECT_EQ(RunMoviroDb("check " + Q(), &out), 1);
  EXPECT_NE(out.find("chain repeats record 1"), std::string::npos) << out;
  EXPECT_NE(out.find("offset "), std::string::npos) << out;
}

}  // namespace
}  // namespace engine
