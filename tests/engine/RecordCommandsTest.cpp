// moviro-db's record commands on a file the engine writes.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <limits>

#include "engine/TableTestSupport.h"
#include "engine/TinyDateTime.h"
#include "engine/TinyTableIO.h"

namespace engine {
namespace {

using table_test::RunMoviroDb;

// What dump prints for the tables of DumpFormsOfEveryFieldType.
const char kTextDump[] =
    "# category\n"
    "recno\tid\tname\ticon\n"
    "0\t1\tn1\tAAEC\n"
    "1\t2\tn,2\t\n"
    "\n"
    "# all\n"
    "recno\ts\tfc\tsi\ti\tw\tb\tf\tc\td\tt\tdt\tai\tbl\tm\tg\tfm\tli\tx,\"y\"\n"
    "0\ta\tb,c\"d\\e\n"
    "\t\x01\x1f\r\x08\x0c\t-32768\t-2147483648\t65535\tTrue\t0.1\t0.333333333333333\t2021-07-"
    "29\t12:34:56\t\t5\tAAH/\tbWVtbywieCI=\tYWI=\t\t-9223372036854775808\t-1\n"
    "1\t\xff"
    "A\xc3\t中文\t32767\t2147483647\t0\tTrue\t\t\t\t\t\t6\tYWJjZA==\t\tYQ=="
    "\t\t9223372036854775807\t0\n"
    "2\t\t\t0\t0\t1\tFalse\t1e-07\t-0\t\t\t\t7\t\t\t\t\t0\t0\n"
    "3\t\t\t0\t0\t1\tFalse\t4.94065645841247e-324\t1e+21\t\t00:00:00\t2021-07-29 "
    "12:34:56\t8\t\t\t\t\t0\t0\n";
// In CSV the tables are set apart by an empty line and carry no name. A cell holding a comma, a
// quote or a line break is quoted, with inner quotes doubled, so the column x,"y" becomes
// "x,""y""". Bytes that are not UTF-8 pass through unchanged. The literal is split after \xff
// because a hex escape would otherwise take in the A that follows.
const char kCsvDump[] =
    "recno,id,name,icon\n"
    "0,1,n1,AAEC\n"
    "1,2,\"n,2\",\n"
    "\n"
    "recno,s,fc,si,i,w,b,f,c,d,t,dt,ai,bl,m,g,fm,li,\"x,\"\"y\"\"\"\n"
    "0,\"a\tb,c\"\"d\\e\n"
    "\",\"\x01\x1f\r\x08\x0c\",-32768,-2147483648,65535,True,0.1,0.333333333333333,2021-07-29,12:"
    "34:56,,5,AAH/,bWVtbywieCI=,YWI=,,-9223372036854775808,-1\n"
    "1,\xff"
    "A\xc3,中文,32767,2147483647,0,True,,,,,,6,YWJjZA==,,YQ==,,9223372036854775807,0\n"
    "2,,,0,0,1,False,1e-07,-0,,,,7,,,,,0,0\n"
    "3,,,0,0,1,False,4.94065645841247e-324,1e+21,,00:00:00,2021-07-29 12:34:56,8,,,,,0,0\n";
// JSON keeps what the other forms drop. Text that is not UTF-8 becomes a hex object, times carry
// milliseconds, and dates or times without a calendar form appear as their raw numbers, such as -3
// and 86400000. Infinity and NaN, for which JSON has no number, become null. Floats have enough
// digits to read back the same: 0.3333333333333333 here against fifteen digits in CSV.
const char kJsonDump[] =
    "{\"category\": [\n"
    "  {\"recno\": 0, \"id\": 1, \"name\": \"n1\", \"icon\": \"AAEC\"},\n"
    "  {\"recno\": 1, \"id\": 2, \"name\": \"n,2\", \"icon\": \"\"}\n"
    "],\n"
    "\"all\": [\n"
    "  {\"recno\": 0, \"s\": \"a\\tb,c\\\"d\\\\e\\n\", \"fc\": \"\\u0001\\u001f\\r\\b\\f\", "
    "\"si\": -32768, \"i\": -2147483648, \"w\": 65535, \"b\": true, \"f\": 0.1, \"c\": "
    "0.3333333333333333, \"d\": \"2021-07-29\", \"t\": \"12:34:56.789\", \"dt\": 44000.75, \"ai\": "
    "5, \"bl\": \"AAH/\", \"m\": \"bWVtbywieCI=\", \"g\": \"YWI=\", \"fm\": \"\", \"li\": "
    "-9223372036854775808, \"x,\\\"y\\\"\": -1},\n"
    "  {\"recno\": 1, \"s\": {\"hex\":\"ff41c3\"}, \"fc\": \"中文\", \"si\": 32767, \"i\": "
    "2147483647, \"w\": 0, \"b\": true, \"f\": null, \"c\": null, \"d\": -3, \"t\": 86400000, "
    "\"dt\": null, \"ai\": 6, \"bl\": \"YWJjZA==\", \"m\": \"\", \"g\": \"YQ==\", \"fm\": \"\", "
    "\"li\": 9223372036854775807, \"x,\\\"y\\\"\": 0},\n"
    "  {\"recno\": 2, \"s\": \"\", \"fc\": \"\", \"si\": 0, \"i\": 0, \"w\": 1, \"b\": false, "
    "\"f\": 1e-07, \"c\": -0.0, \"d\": 0, \"t\": -1, \"dt\": 1e+300, \"ai\": 7, \"bl\": \"\", "
    "\"m\": \"\", \"g\": \"\", \"fm\": \"\", \"li\": 0, \"x,\\\"y\\\"\": 0},\n"
    "  {\"recno\": 3, \"s\": \"\", \"fc\": \"\", \"si\": 0, \"i\": 0, \"w\": 1, \"b\": false, "
    "\"f\": 5e-324, \"c\": 1e+21, \"d\": 0, \"t\": \"00:00:00.000\", \"dt\": \"2021-07-29 "
    "12:34:56.789\", \"ai\": 8, \"bl\": \"\", \"m\": \"\", \"g\": \"\", \"fm\": \"\", \"li\": 0, "
    "\"x,\\\"y\\\"\": 0}\n"
    "]}\n";
// The same as the second half of kCsvDump: with one table named, the other table and the empty
// line between them are gone.
const char kAllCsvDump[] =
    "recno,s,fc,si,i,w,b,f,c,d,t,dt,ai,bl,m,g,fm,li,\"x,\"\"y\"\"\"\n"
    "0,\"a\tb,c\"\"d\\e\n"
    "\",\"\x01\x1f\r\x08\x0c\",-32768,-2147483648,65535,True,0.1,0.333333333333333,2021-07-29,12:"
    "34:56,,5,AAH/,bWVtbywieCI=,YWI=,,-9223372036854775808,-1\n"
    "1,\xff"
    "A\xc3,中文,32767,2147483647,0,True,,,,,,6,YWJjZA==,,YQ==,,9223372036854775807,0\n"
    "2,,,0,0,1,False,1e-07,-0,,,,7,,,,,0,0\n"
    "3,,,0,0,1,False,4.94065645841247e-324,1e+21,,00:00:00,2021-07-29 12:34:56,8,,,,,0,0\n";

// Gives each test a new encrypted, compressed file with an empty category table. Tests then switch
// between the engine, opened in this process, and the moviro-db program, run on the same path, so
// that each checks what the other wrote.
class RecordCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("cmd.dat");
    table_test::CreateDb(path_, {.encrypt = true, .compress = true});
    // The handle lives only until the end of SetUp, so the engine no longer has the file open here
    // when a test starts the program.
    auto io = table_test::OpenDb(path_, &link_);
    ASSERT_TRUE(io->CreateTable("category",
                                {NewFieldItem("id", ftAutoInc), NewFieldItem("name", ftString, 20),
                                 NewFieldItem("icon", ftBlob)}));
    // Descending, so that a dump by this index differs from record order.
    ASSERT_TRUE(io->CreateIndex("category", "by_name", tiDescending, {"name"}));
  }
  // Quotes the path for the shell. It reads path_ at each call, so a test that changes path_ moves
  // the later commands to the other file.
  std::string Q() const { return "'" + path_ + "'"; }
  // Writes rows to a file and inserts them from it into table.
  int Insert(const std::string& table, const std::string& rows, std::string* out) {
    // Going through a file spares the rows from shell quoting, so they may hold quotes, line
    // breaks and bytes that are not UTF-8. The same file is overwritten on each call.
    const std::string file = dir_.File("rows.json");
    // The unnamed stream is destroyed at the end of this statement, which writes the rows out
    // before the program reads them. Binary mode keeps the bytes as given.
    std::ofstream(file, std::ios::binary) << rows;
    return RunMoviroDb("insert " + Q() + " " + table + " --json '@" + file + "'", out);
  }
  // One field for each kind of value with its own range or syntax, and no auto-increment field, so
  // a row may leave out everything. It uses the current path_ and can be called again for a second
  // file.
  void CreateValuesTable() {
    auto io = table_test::OpenDb(path_, &link_);
    ASSERT_TRUE(io->CreateTable(
        "vals", {NewFieldItem("big", ftLargeint), NewFieldItem("n", ftInteger),
                 NewFieldItem("w", ftWord), NewFieldItem("d", ftDate), NewFieldItem("t", ftTime),
                 NewFieldItem("dt", ftDateTime), NewFieldItem("f", ftFloat),
                 NewFieldItem("s", ftString, 8), NewFieldItem("b", ftBoolean)}));
  }

  table_test::TempDir dir_;
  std::string path_;
  // The engine handles receive the address of this member, so it has to outlive them; they are
  // locals of SetUp, the helpers and the tests.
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
  // The first two rows leave id to the table and get 1 and 2; the third brings its own 7.
  EXPECT_EQ(out, "recno,id,name,icon\n0,1,b,AAEC\n1,2,a,\n2,7,c,\n");
  // The descending index gives c, b, a, which are records 2, 0 and 1.
  ASSERT_EQ(RunMoviroDb("dump " + Q() + " category --index by_name --json", &out), 0) << out;
  EXPECT_EQ(out,
            "{\"category\": [\n"
            "  {\"recno\": 2, \"id\": 7, \"name\": \"c\", \"icon\": \"\"},\n"
            "  {\"recno\": 0, \"id\": 1, \"name\": \"b\", \"icon\": \"AAEC\"},\n"
            "  {\"recno\": 1, \"id\": 2, \"name\": \"a\", \"icon\": \"\"}\n"
            "]}\n");

  // Deleting the same record again must fail, since it is no longer live.
  ASSERT_EQ(RunMoviroDb("delete " + Q() + " category --record 0", &out), 0) << out;
  EXPECT_EQ(RunMoviroDb("delete " + Q() + " category --record 0", &out), 1) << out;
  ASSERT_EQ(RunMoviroDb("dump " + Q() + " category", &out), 0) << out;
  // Record numbers do not move up after a delete: the remaining two are still 1 and 2.
  EXPECT_EQ(out, "# category\nrecno\tid\tname\ticon\n1\t2\ta\t\n2\t7\tc\t\n");
  ASSERT_EQ(RunMoviroDb("check " + Q(), &out), 0) << out;
  EXPECT_EQ(out, "no issues\n");

  // What the engine reads back is what the tool wrote.
  auto io = table_test::OpenDb(path_, &link_);
  // Declared after io, which it refers to, and so destroyed before it.
  TTinyTableIO table(*io);
  table.SetTableName("category");
  table.Open();
  EXPECT_EQ(table.PhysicalList().Count(), 2);
  // The counter follows the largest id stored, also when a row supplied that id itself.
  EXPECT_EQ(table.TableHeader().AutoIncCounter, 7);
}

TEST_F(RecordCommandsTest, BadRowsWriteNothing) {
  std::string out;
  EXPECT_EQ(
      RunMoviroDb("insert " + Q() + " category --json '[{\"name\":\"ok\"},{\"nope\":1}]'", &out),
      1);
  // Rows are counted from 0, so row 1 is the second one. The first row is good and must still not
  // be stored.
  EXPECT_NE(out.find("row 1: no field \"nope\""), std::string::npos) << out;
  // The name field holds 20 characters, so 21 is the shortest text that is too long.
  EXPECT_EQ(RunMoviroDb("insert " + Q() + " category --json '[{\"name\":\"" + std::string(21, 'x') +
                            "\"}]'",
                        &out),
            1);
  // The array is never closed, so the input fails as JSON before there are rows to look at.
  EXPECT_EQ(RunMoviroDb("insert " + Q() + " category --json '[1'", &out), 1);
  ASSERT_EQ(RunMoviroDb("dump " + Q() + " category --csv", &out), 0);
  EXPECT_EQ(out, "recno,id,name,icon\n");
}

TEST_F(RecordCommandsTest, InsertRefusesWhatItCannotStoreExactlyAndWritesNothing) {
  CreateValuesTable();
  // A number of 400 digits is beyond the largest double, about 1.8e308. The expected message
  // quotes only its first digits.
  const std::string digits400(400, '7');
  // Many values sit just past a limit: 9223372036854775808 and 2147483648 are one above the
  // largest 64-bit and 32-bit integers, 9007199254740993 is 2^53 + 1, which a double cannot hold,
  // and "123456789" is nine bytes for a field of eight. "n" and "N" name the same field. The parse
  // error's column 25 counts from the start of the whole input, including the good row put in
  // front below.
  const struct {
    std::string row, message;
  } cases[] = {
      {R"({"big": 1e30})", R"(row 1: field "big": 1e+30 is out of range)"},
      {R"({"big": 1.5})", R"(row 1: field "big": 1.5 is not a whole number)"},
      {R"({"big": 9223372036854775808})", R"(row 1: field "big": 9223372036854775808 is out)"},
      {R"({"big": )" + digits400 + "}", R"(row 1: field "big": the number 7777)"},
      {R"({"n": 2147483648})", R"(row 1: field "n": 2147483648 is out of range)"},
      {R"({"w": true})", R"(row 1: field "w": a whole number expected)"},
      {R"({"d": "2021-02-30"})", R"(row 1: field "d": "2021-02-30" is not a date)"},
      {R"({"d": "0000-01-01"})", R"(row 1: field "d": "0000-01-01" is not a date)"},
      {R"({"dt": "2023-02-31 10:00"})", R"(row 1: field "dt": "2023-02-31 10:00" is not)"},
      {R"({"t": "24:00:00"})", R"(row 1: field "t": "24:00:00" is not a time)"},
      {R"({"f": -1e400})", R"(row 1: field "f": the number -1e400 does not fit)"},
      {R"({"f": 9007199254740993})", R"(row 1: field "f": 9007199254740993 has no exact)"},
      {R"({"s": "a\u0000b"})", R"(row 1: field "s": text holds a NUL character)"},
      {"{\"s\": \"a\xff\"}",
       R"(row 1: field "s": parse error at line 1, column 25: syntax error while parsing value - invalid string: ill-formed UTF-8 byte)"},
      {R"({"s": {"hex": "f"}})", R"(row 1: field "s": bad hex text)"},
      {R"({"s": "123456789"})", R"(row 1: field "s": text longer than 8 bytes)"},
      {R"({"s": "a", "s": "b"})", R"(row 1: field "s" given twice)"},
      {R"({"n": 1, "N": 2})", R"(row 1: field "n" given twice)"},
      {R"({"s": "a", "nope": 1})", R"(row 1: no field "nope")"},
      {R"(7)", R"(row 1: not an object)"},
  };
  std::string out;
  for (const auto& c : cases) {
    // The good row in front makes the bad one row 1. It would be left in the table if rows were
    // written before the whole batch had been checked.
    EXPECT_EQ(Insert("vals", R"([{"s": "fine"}, )" + c.row + "]", &out), 1) << c.row;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.row << "\n" << out;
  }
  // One look after all the cases is enough: a row stored by any of them would still be here.
  ASSERT_EQ(RunMoviroDb("dump " + Q() + " vals --csv", &out), 0) << out;
  EXPECT_EQ(out, "recno,big,n,w,d,t,dt,f,s,b\n");
}

TEST_F(RecordCommandsTest, DumpJsonIsExactAndInsertTakesItBack) {
  CreateValuesTable();
  std::string out;
  // The first row holds limits and exact fractions, the second gives a date and a date-time as raw
  // numbers, and the third is empty, so each field takes its zero value.
  ASSERT_EQ(Insert("vals",
                   R"([{"big": -9223372036854775808, "n": -5, "w": 65535, "d": "0001-01-01",
                        "t": "12:34:56.789", "dt": "2021-02-28 23:59:59.999",
                        "f": 0.30000000000000004, "s": {"hex": "ff41"}, "b": true},
                       {"d": -3, "dt": 1.5, "f": 1e300, "s": "中文\n"}, {}])",
                   &out),
            0)
      << out;
  ASSERT_EQ(RunMoviroDb("dump " + Q() + " vals --json", &out), 0) << out;
  // A copy, because the next commands overwrite out.
  const std::string dumped = out;
  // A raw number stays a number where it has no calendar form: the date -3 and the date-time 1.5
  // come back as they went in. In the empty row, time 0 is midnight and prints as text, while date
  // 0 and date-time 0 print as numbers.
  EXPECT_EQ(dumped,
            "{\"vals\": [\n"
            "  {\"recno\": 0, \"big\": -9223372036854775808, \"n\": -5, \"w\": 65535, "
            "\"d\": \"0001-01-01\", \"t\": \"12:34:56.789\", "
            "\"dt\": \"2021-02-28 23:59:59.999\", \"f\": 0.30000000000000004, "
            "\"s\": {\"hex\":\"ff41\"}, \"b\": true},\n"
            "  {\"recno\": 1, \"big\": 0, \"n\": 0, \"w\": 0, \"d\": -3, \"t\": \"00:00:00.000\", "
            "\"dt\": 1.5, \"f\": 1e+300, \"s\": \"中文\\n\", \"b\": false},\n"
            "  {\"recno\": 2, \"big\": 0, \"n\": 0, \"w\": 0, \"d\": 0, \"t\": \"00:00:00.000\", "
            "\"dt\": 0.0, \"f\": 0.0, \"s\": \"\", \"b\": false}\n"
            "]}\n");

  // The dump inserted into a fresh file dumps the same.
  path_ = dir_.File("copy.dat");
  // This file has no tables yet, so only vals is created in it. Q() and the engine follow the new
  // path_.
  table_test::CreateDb(path_, {.encrypt = true, .compress = true});
  CreateValuesTable();
  // The dump goes in unchanged, so insert has to accept the object with the table's name around
  // the rows and the recno member in each row, which is not a field of the table.
  ASSERT_EQ(Insert("vals", dumped, &out), 0) << out;
  ASSERT_EQ(RunMoviroDb("dump " + Q() + " vals --json", &out), 0) << out;
  EXPECT_EQ(out, dumped);
}

TEST_F(RecordCommandsTest, UniqueKeysOfTheWholeBatchAreCheckedBeforeTheFirstWrite) {
  {
    // The inner block closes the engine's handle before the program opens the file.
    auto io = table_test::OpenDb(path_, &link_);
    ASSERT_TRUE(io->CreateTable("u", {NewFieldItem("code", ftString, 8)}));
    ASSERT_TRUE(io->CreateIndex("u", "by_code", tiUnique | tiCaseInsensitive, {"code"}));
  }
  std::string out;
  ASSERT_EQ(Insert("u", R"([{"code": "A"}])", &out), 0) << out;
  // In the first case rows 2 and 3 both clash, and the one reported is row 2, "B" against "b" in
  // row 0. In the second, "a" meets the stored "A", so no other row is named. In the third, row 0
  // would be given id 1 by the table, which row 1 then claims.
  const struct {
    std::string table, rows, message;
  } cases[] = {
      // against each other, also under the index's case rule
      {"u", R"([{"code": "b"}, {"code": "c"}, {"code": "B"}, {"code": "c"}])",
       "row 2: 无效的唯一字段值“B” (as in row 0)"},
      // against the table
      {"u", R"([{"code": "x"}, {"code": "a"}])", "row 1: 无效的唯一字段值“a”"},
      // an auto-increment value taken by a row that leaves it to the table
      {"category", R"([{"name": "y"}, {"id": 1, "name": "x"}])",
       "row 1: 无效的唯一字段值“1” (as in row 0)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Insert(c.table, c.rows, &out), 1) << c.rows;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.rows << "\n" << out;
  }
  // Only the "A" stored before the cases is left, so the good rows ahead of each clash were not
  // written.
  ASSERT_EQ(RunMoviroDb("dump " + Q() + " u --csv", &out), 0);
  EXPECT_EQ(out, "recno,code\n0,A\n");
  ASSERT_EQ(RunMoviroDb("dump " + Q() + " category --csv", &out), 0);
  EXPECT_EQ(out, "recno,id,name,icon\n");

  // Left to the table, auto-increment values follow the ones given.
  ASSERT_EQ(Insert("category", R"([{"id": 2, "name": "p"}, {"name": "q"}, {"id": 0}])", &out), 0)
      << out;
  ASSERT_EQ(RunMoviroDb("dump " + Q() + " category --csv", &out), 0);
  // An id of 0 counts as left to the table, so after the given 2 the next rows get 3 and 4.
  EXPECT_EQ(out, "recno,id,name,icon\n0,2,p,\n1,3,q,\n2,4,,\n");
}

TEST_F(RecordCommandsTest, CheckReportsDamageAndFails) {
  std::string out;
  // These become records 0 and 1; the damage below is done to the second.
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
    // The position is the block's start, 4 bytes before the first entry, 8 bytes for record 0's
    // entry and 4 more to reach the second half of record 1's: 4 + 8 + 4 = 16 bytes into the
    // block. Writing 1 there makes the chain return to record 1 without end, which check has to
    // notice rather than follow.
    io->WriteBuffer(block + 4 + 8 * 1 + 4, raw, 4);
  }
  // Unlike a file that cannot be read at all, damage found in a readable one gives status 1, and
  // the report says at which offset it lies.
  EXPECT_EQ(RunMoviroDb("check " + Q(), &out), 1);
  EXPECT_NE(out.find("chain repeats record 1"), std::string::npos) << out;
  EXPECT_NE(out.find("offset "), std::string::npos) << out;
}

// Every field type in every output form, with the values each form has to
// quote, escape or leave out, through two tables in one dump.
TEST_F(RecordCommandsTest, DumpFormsOfEveryFieldType) {
  {
    auto io = table_test::OpenDb(path_, &link_);
    // The setters below address fields by their position in this list, from 0 for s to 17 for the
    // last, so a new field in the middle shifts their numbers. The last name has a comma and
    // quotes to test the header lines.
    ASSERT_TRUE(io->CreateTable(
        "all",
        {NewFieldItem("s", ftString, 12), NewFieldItem("fc", ftFixedChar, 6),
         NewFieldItem("si", ftSmallint), NewFieldItem("i", ftInteger), NewFieldItem("w", ftWord),
         NewFieldItem("b", ftBoolean), NewFieldItem("f", ftFloat), NewFieldItem("c", ftCurrency),
         NewFieldItem("d", ftDate), NewFieldItem("t", ftTime), NewFieldItem("dt", ftDateTime),
         NewFieldItem("ai", ftAutoInc), NewFieldItem("bl", ftBlob), NewFieldItem("m", ftMemo),
         NewFieldItem("g", ftGraphic), NewFieldItem("fm", ftFmtMemo),
         NewFieldItem("li", ftLargeint), NewFieldItem("x,\"y\"", ftInteger)}));
    TTinyTableIO table(*io);
    table.SetTableName("all");
    table.Open();
    // One image serves all four records, and a field not set again keeps its value from the record
    // before. The last record, for example, sets five fields and takes the rest from the third.
    table_test::RecordImage rec(table);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    rec.SetText(0, "a\tb,c\"d\\e\n").SetText(1, "\x01\x1f\r\b\f");
    rec.Set<int16_t>(2, INT16_MIN).Set<int32_t>(3, INT32_MIN).Set<uint16_t>(4, 65535);
    rec.Set<uint16_t>(5, 1).Set<double>(6, 0.1).Set<double>(7, 1.0 / 3);
    // 738000 is the day number of 2021-07-29, counting 0001-01-01 as 1. 45296789 is milliseconds
    // since midnight: 43200000 + 2040000 + 56789, or 12:34:56.789. The date-time 44000.75 has no
    // calendar form, so text and CSV leave it empty and JSON prints the number.
    rec.Set<int32_t>(8, 738000).Set<int32_t>(9, 45296789).Set<double>(10, 44000.75);
    // The length is given because the first byte is zero, at which a plain C string would end.
    rec.Set<int32_t>(11, 5).SetBlob(12, std::string("\0\1\xff", 3)).SetBlob(13, "memo,\"x\"");
    rec.SetBlob(14, "ab").SetBlob(15, "").Set<int64_t>(16, INT64_MIN).Set<int32_t>(17, -1);
    table.AppendRecordData(rec.Buffers(), false);
    // These three bytes are not valid UTF-8: text and CSV print them as they are, JSON as hex
    // ff41c3.
    rec.SetText(0, "\xff\x41\xc3").SetText(1, "中文");
    rec.Set<int16_t>(2, 32767).Set<int32_t>(3, INT32_MAX).Set<uint16_t>(4, 0);
    // A boolean of 2 prints as True like the 1 before it. Infinity and NaN are empty cells in text
    // and CSV, null in JSON.
    rec.Set<uint16_t>(5, 2).Set<double>(6, inf).Set<double>(7, nan);
    // Both lie just outside what can be printed as a date or time: 86400000 is the number of
    // milliseconds in a day, one past its last moment.
    rec.Set<int32_t>(8, -3).Set<int32_t>(9, 86400000).Set<double>(10, -inf);
    rec.Set<int32_t>(11, 6).SetBlob(12, "abcd").SetBlob(13, "");
    rec.SetBlob(14, "a").Set<int64_t>(16, INT64_MAX).Set<int32_t>(17, 0);
    table.AppendRecordData(rec.Buffers(), false);
    rec.SetText(0, "").SetText(1, "");
    rec.Set<int16_t>(2, 0).Set<int32_t>(3, 0).Set<uint16_t>(4, 1);
    // Negative zero has to keep its sign, as -0 in text and CSV and -0.0 in JSON.
    rec.Set<uint16_t>(5, 0).Set<double>(6, 123456789012345678.0).Set<double>(7, -0.0);
    rec.Set<int32_t>(8, 0).Set<int32_t>(9, -1).Set<double>(10, 1e300);
    rec.Set<int32_t>(11, 7).SetBlob(12, "").SetBlob(14, "");
    // What counts is the last value set before the append, so field 6 is stored as 1e-7.
    rec.Set<int64_t>(16, 0).Set<double>(6, 1e-7);
    table.AppendRecordData(rec.Buffers(), false);
    // 5e-324 is the smallest positive double. Fifteen digits give 4.94065645841247e-324 in text
    // and CSV, while JSON prints the shortest form that reads back the same.
    rec.Set<double>(6, 5e-324).Set<double>(7, 1e21).Set<int32_t>(9, 0).Set<int32_t>(11, 8);
    // Built from the same day and time as in the first record, this one does have a calendar form
    // and prints as 2021-07-29 12:34:56, with .789 in JSON only.
    rec.Set<double>(10, JoinDateTime(738000, 45296789));
    table.AppendRecordData(rec.Buffers(), false);
  }
  std::string out;
  // Written by the program itself, after the block above has closed the engine's handle. Without a
  // table name, the dumps below show both tables, category first.
  ASSERT_EQ(Insert("category", R"([{"name": "n1", "icon": "AAEC"}, {"name": "n,2"}])", &out), 0)
      << out;
  const struct {
    std::string args, expected;
  } cases[] = {
      {"", kTextDump},
      {" --csv", kCsvDump},
      {" --json", kJsonDump},
      {" all --csv", kAllCsvDump},
  };
  // A dump that fails stops the test, but a wrong text does not, so one run shows each form that
  // differs.
  for (const auto& c : cases) {
    ASSERT_EQ(RunMoviroDb("dump " + Q() + c.args, &out), 0) << c.args << "\n" << out;
    EXPECT_EQ(out, c.expected) << c.args;
  }
}

}  // namespace
}  // namespace engine
