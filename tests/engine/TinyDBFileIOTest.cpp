// The database file object: the head it writes, the checks when opening, the
// password check, the file lock between processes, structure and field reads,
// the coding operations, damaged files and failing writes.
#include "engine/TinyDBFileIO.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <random>

#include "StorageTestSupport.h"
#include "engine/DatabaseError.h"
#include "engine/EntryChain.h"
#include "engine/TinyDefs.h"
#include "kit/Enc_Blowfish.h"
#include "kit/Hash_SHA.h"
#include "platform/doubles/FaultFileSystem.h"
#include "platform/doubles/MemFileSystem.h"
#include "platform/posix/PosixServices.h"

namespace engine {
namespace {

using storage_test::ReadFile;
using storage_test::TempDir;
using storage_test::TestLink;
using storage_test::WriteFile;

// These tests drive TTinyDBFileIO from creating a database to coding single fields, and compare
// the results with bytes, values and error texts spelled out here. Most of them work on an
// in-memory file system, so a test can read the raw file, damage it and open it again; tests of
// locks, attributes and missing directories use the real POSIX one. A file is created first, then
// opened, and an encrypted one needs a successful CheckPassword before fields can be coded.
// ErrorOf turns an exception into its text, so that messages can be compared exactly. The lock
// tests fork child processes and step them through pipes.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

// Builds the expected head from literal offsets instead of the engine's own encoder, so a shifted
// field shows up as a difference. Bytes not set here must be zero in the file too, apart from the
// random filler, which TakeFiller handles.
std::vector<uint8_t> ExpectedHead(bool compress, uint8_t level, const char* compressor,
                                  bool encrypt, const char* cipher, const char* password,
                                  bool verify) {
  std::vector<uint8_t> h(3821, 0);
  // The literal is split because \0 followed directly by 2 would be read as the single octal
  // escape \02. The ten bytes are six letters, a zero and "2.0", which puts the version at offset
  // 7; the zero fill of h terminates it.
  std::memcpy(&h[0],
              "TinyDB\0"
              "2.0",
              10);
  if (encrypt) {
    // The area is still all zero here, so the expected bytes are 257 zeros enciphered in place in
    // mode 0. Without encryption they stay zero.
    kit::TEnc_Blowfish c;
    c.SetMode(uint8_t{0});
    c.InitKey(password);
    c.EncodeBuffer(&h[12], &h[12], 257);
  }
  h[2317] = compress;
  h[2318] = level;
  std::memcpy(&h[2319], compressor, std::strlen(compressor));
  h[2352] = encrypt;
  h[2353] = 0;
  std::memcpy(&h[2354], cipher, std::strlen(cipher));
  h[2387] = verify;
  // The hash text of the password is stored whether or not the file is encrypted; the first case
  // of the next test has encryption off and still expects it.
  const std::string check = kit::THash::HashText(kit::THash_SHA::Class(), nullptr, password);
  std::memcpy(&h[2644], check.data(), check.size());
  return h;
}

// Copies the random filler (offsets 2388..2643) from got into want after
// checking its range, so the rest can be compared byte for byte.
void TakeFiller(const std::vector<uint8_t>& got, std::vector<uint8_t>& want) {
  // Both vectors must hold at least 2644 bytes. The loop does not check this, so callers assert
  // the file size first.
  for (size_t i = 2388; i < 2644; ++i) {
    EXPECT_GE(got[i], 20) << i;
    EXPECT_LE(got[i], 122) << i;
    want[i] = got[i];
  }
}

TEST(CreateDatabase, NewFileIsTheHandLaidHead) {
  platform::MemFileSystem fs;
  TTinyDBFileIO io(nullptr, fs);
  ASSERT_TRUE(io.CreateDatabase("/a.dat", true, 5, "ZLIB", false, "Blowfish", "pw", true));
  std::vector<uint8_t> got = ReadFile(fs, "/a.dat");
  ASSERT_EQ(got.size(), 3821u);
  std::vector<uint8_t> want = ExpectedHead(true, 5, "ZLIB", false, "Blowfish", "pw", true);
  TakeFiller(got, want);
  EXPECT_EQ(got, want);

  // The application's own parameters, encrypted: the first 257 bytes of the
  // extension area are enciphered with the password.
  ASSERT_TRUE(io.CreateDatabase("/a.dat", false, 1, "ZIP", true, "Blowfish", "wkp", true));
  got = ReadFile(fs, "/a.dat");
  ASSERT_EQ(got.size(), 3821u);  // the old file was replaced
  want = ExpectedHead(false, 1, "ZIP", true, "Blowfish", "wkp", true);
  TakeFiller(got, want);
  EXPECT_EQ(got, want);
}

// Two kinds of failure are told apart: a path that cannot be created gives false, while an unknown
// cipher name throws. The real file system is used because the first case needs a directory that
// does not exist.
TEST(CreateDatabase, LongNamesAreCutAndFailuresAreFalse) {
  TempDir dir;
  TTinyDBFileIO io(nullptr, platform::PosixFileSystem());
  EXPECT_FALSE(io.CreateDatabase(dir.File("no/such/dir.dat"), false, 1, "ZIP", false, "Blowfish",
                                 "", false));
  EXPECT_THROW(io.CreateDatabase(dir.File("x.dat"), false, 1, "ZIP", true, "Rot13", "p", false),
               EDatabaseError);
  // Compression is off, so this made-up compressor name is accepted. Of its 40 characters 32
  // survive, which leaves the last byte of the 33-byte name field for the terminating zero.
  const std::string longName(40, 'c');
  ASSERT_TRUE(
      io.CreateDatabase(dir.File("x.dat"), false, 1, longName, false, "Blowfish", "", false));
  TTinyDBFileIO reader(nullptr, platform::PosixFileSystem());
  reader.Open(dir.File("x.dat"), mtDisk, false, false);
  EXPECT_EQ(reader.DBOptions().CompressAlgoName, std::string(32, 'c'));
}

// SetUp keeps a copy of a valid head in head_. Each test changes its own copy, and OpenWith writes
// that over /db and opens it with a new file object, so no state carries over from one damaged
// variant to the next.
class OpenChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    TTinyDBFileIO io(nullptr, fs_);
    ASSERT_TRUE(io.CreateDatabase("/db", false, 1, "ZIP", false, "Blowfish", "", false));
    head_ = ReadFile(fs_, "/db");
  }
  // Returns the error text, or "(no error)" when the file opens. The file object is local, so the
  // file is closed again on return.
  std::string OpenWith(const std::vector<uint8_t>& bytes) {
    WriteFile(fs_, "/db", bytes);
    TTinyDBFileIO io(nullptr, fs_);
    return ErrorOf([&] { io.Open("/db", mtDisk, false, false); });
  }
  platform::MemFileSystem fs_;
  std::vector<uint8_t> head_;
};

// The version is compared with 2.0: 1.5 still opens, 1.00 is refused with a message of its own,
// and whatever sorts after 2.0 is too new, including "2.0a", which differs by a trailing letter.
TEST_F(OpenChecks, SignatureAndVersion) {
  const struct {
    const char* version;
    const char* error;
  } versions[] = {{"2.0", "(no error)"},           {"1.5", "(no error)"},
                  {"1.00", "Version 1.00 不兼容"}, {"2.1", "数据库文件的版本太高"},
                  {"3", "数据库文件的版本太高"},   {"2.0a", "数据库文件的版本太高"}};
  for (const auto& v : versions) {
    std::vector<uint8_t> b = head_;
    // Clears all five version bytes first, so that a shorter text such as "3" is not followed by
    // the rest of "2.0". The longest version here has four characters and keeps its terminator.
    std::memset(&b[7], 0, 5);
    std::memcpy(&b[7], v.version, std::strlen(v.version));
    EXPECT_EQ(OpenWith(b), v.error) << v.version;
  }
  std::vector<uint8_t> b = head_;
  // One letter in the wrong case is enough to make the signature invalid.
  b[0] = 't';
  EXPECT_EQ(OpenWith(b), "数据库文件“/db”是一个无效的 TinyDB");
  // A file shorter than the signature gets the same message as one with a wrong signature, not a
  // read error.
  EXPECT_EQ(OpenWith({'T', 'i', 'n', 'y'}), "数据库文件“/db”是一个无效的 TinyDB");
  TTinyDBFileIO io(nullptr, fs_);
  EXPECT_EQ(ErrorOf([&] { io.Open("/none", mtDisk, false, false); }), "不能打开文件 /none");
  EXPECT_FALSE(io.IsOpen());
}

// Damage is met at different points. A directory that cannot be read in full stops the open, while
// a complete directory with senseless values lets the file open and is dealt with when tables are
// looked up.
TEST_F(OpenChecks, DamagedFilesRaiseErrorsNotCrashes) {
  // A head cut short after the signature: the error names the file and what
  // could not be read.
  std::vector<uint8_t> cut(head_.begin(), head_.begin() + 3000);
  EXPECT_EQ(ErrorOf([&] {
              WriteFile(fs_, "/db", cut);
              TTinyDBFileIO io(nullptr, fs_);
              io.Open("/db", mtDisk, false, false);
            }),
            "数据库文件“/db”已损坏：无法读取表目录 (1032 bytes at offset 2789)");

  // A directory that points outside the file, with an absurd count.
  std::vector<uint8_t> b = head_;
  // The count of 100000 is brought down to 256, the number TableCount reports below. The second
  // value sends a table offset to 1 GiB, far past the end of this small file.
  format::EncodeInt32(&b[2789], 100000);
  format::EncodeInt32(&b[2789 + 8], 1 << 30);
  WriteFile(fs_, "/db", b);
  TTinyDBFileIO io(nullptr, fs_);
  io.Open("/db", mtDisk, false, false);
  EXPECT_EQ(io.TableCount(), 256);
  // Entries whose header is not in the file name no table.
  std::vector<std::string> names{"x"};
  io.GetTableNames(names);
  EXPECT_TRUE(names.empty());
  EXPECT_FALSE(io.TableExists("t"));

  // Encryption named with an unknown cipher.
  b = head_;
  // The four zeros after "Nope" matter: the field still holds "Blowfish", and without them the
  // name would read "Nopefish".
  b[2352] = 1;
  std::memcpy(&b[2354], "Nope\0\0\0\0", 8);
  EXPECT_EQ(OpenWith(b), "加密算法模块“Nope”未找到");
}

TEST(FileIO, ReadOnlyAttributeOpensReadOnly) {
  TempDir dir;
  const std::string path = dir.File("ro.dat");
  TestLink link;
  TTinyDBFileIO io(&link, platform::PosixFileSystem());
  ASSERT_TRUE(io.CreateDatabase(path, false, 1, "ZIP", false, "Blowfish", "", false));
  // Set after creation, because creating the file needs to write. The open below passes the same
  // flags as for a writable file, so the read-only state comes from the attribute alone.
  platform::PosixFileSystem().SetReadOnly(path, true);
  io.Open(path, mtDisk, false, false);
  EXPECT_TRUE(io.FileIsReadOnly());
  io.Lock();  // record readers still lock a read-only file
  io.Unlock();
  EXPECT_THROW(io.CreateTable("t", {NewFieldItem("a", ftInteger)}), EStreamError);
  // The failed write let go of the lock.
  TTinyDBFileIO other(&link, platform::PosixFileSystem());
  // A second handle is used because a lock left behind by io would make this Lock time out.
  other.Open(path, mtDisk, false, true);
  other.Lock();
  other.Unlock();
  platform::PosixFileSystem().SetReadOnly(path, false);
}

// The password check also prepares the cipher. Until it succeeds on an encrypted file, coding a
// field throws; on a plain file any password passes, even though one was given at creation.
TEST(FileIO, CheckPasswordOnPlainAndEncryptedFiles) {
  platform::MemFileSystem fs;
  TTinyDBFileIO creator(nullptr, fs);
  ASSERT_TRUE(creator.CreateDatabase("/plain", false, 1, "ZIP", false, "Blowfish", "wkp", false));
  ASSERT_TRUE(creator.CreateDatabase("/enc", false, 1, "ZIP", true, "Blowfish", "wkp", false));

  TTinyDBFileIO closed(nullptr, fs);
  EXPECT_FALSE(closed.CheckPassword("wkp"));

  TTinyDBFileIO plain(nullptr, fs);
  plain.Open("/plain", mtDisk, false, false);
  for (const char* p : {"", "wkp", "anything"}) EXPECT_TRUE(plain.CheckPassword(p)) << p;

  TTinyDBFileIO enc(nullptr, fs);
  enc.Open("/enc", mtDisk, false, false);
  // Fifteen letters and the terminating zero fill the 16 bytes exactly.
  uint8_t slot[16] = "abcdefghijklmno";
  EXPECT_THROW(enc.EncodeField(slot, slot, true, 16), kit::EEncryptException);
  // Near misses: empty, other case, a trailing space and a prefix. The EncodeField after the loop
  // shows that failed checks leave no usable key behind.
  for (const char* p : {"", "WKP", "wkp ", "wk"}) EXPECT_FALSE(enc.CheckPassword(p)) << p;
  EXPECT_THROW(enc.EncodeField(slot, slot, true, 16), kit::EEncryptException);
  EXPECT_TRUE(enc.CheckPassword("wkp"));
  // Source and target are the same buffer, so this also covers coding in place.
  enc.EncodeField(slot, slot, true, 16);
  EXPECT_NE(std::string(reinterpret_cast<char*>(slot), 15), "abcdefghijklmno");
  enc.DecodeField(slot, slot, true, 16);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(slot), 15), "abcdefghijklmno");
}

// A registered stream is addressed by a colon followed by hexadecimal digits. The name is looked
// up among the registered streams, so it stops working once the stream is unregistered.
TEST(FileIO, MemoryMediumNames) {
  platform::MemFileSystem fs;
  TTinyDBFileIO creator(nullptr, fs);
  ASSERT_TRUE(creator.CreateDatabase("/db", false, 1, "ZIP", false, "Blowfish", "", false));
  const std::vector<uint8_t> head = ReadFile(fs, "/db");
  TMemoryStream image;
  image.WriteBuffer(head.data(), static_cast<int64_t>(head.size()));
  const std::string name = RegisterMemoryDatabase(image);
  ASSERT_EQ(name[0], ':');

  // The cases are no text, no digits, a missing colon, a digit that is not hexadecimal, a second
  // colon and a leading space.
  for (const std::string bad : {"", ":", "1A", ":12g4", "::1", " :1"}) {
    TTinyDBFileIO io(nullptr, fs);
    EXPECT_EQ(ErrorOf([&] { io.Open(bad, mtMemory, false, false); }),
              "无效的数据库名称“" + bad + "”");
  }
  // Lower case and extra leading zeros still find the stream, so the digits are read as a number
  // and not compared as text.
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(std::tolower(c));
  TTinyDBFileIO io(nullptr, fs);
  io.Open(":000" + lower.substr(1), mtMemory, false, false);
  EXPECT_TRUE(io.IsOpen());
  EXPECT_FALSE(io.FileIsReadOnly());
  io.Lock();  // no file lock in memory
  // On a disk file a second Lock on the same handle would time out; here it returns at once.
  io.Lock();
  io.Close();
  EXPECT_EQ(image.Size(), 3821);  // borrowed, not destroyed

  UnregisterMemoryDatabase(image);
  EXPECT_EQ(ErrorOf([&] { io.Open(name, mtMemory, false, false); }),
            "无效的数据库名称“" + name + "”");

  // Creation into a registered image.
  TMemoryStream fresh;
  const std::string freshName = RegisterMemoryDatabase(fresh);
  // CreateDatabase has no argument for the medium and takes it from the link. Without this
  // override the name would not be looked up among the registered streams.
  struct MemoryLink : TTinyDatabaseLink {
    TTinyDBMediumType MediumType() const override { return mtMemory; }
  } memoryLink;
  TTinyDBFileIO memIo(&memoryLink, fs);
  EXPECT_TRUE(memIo.CreateDatabase(freshName, false, 1, "ZIP", false, "Blowfish", "", false));
  EXPECT_EQ(fresh.Size(), 3821);
  UnregisterMemoryDatabase(fresh);
  // An unregistered name makes creation return false, whereas Open throws for it.
  EXPECT_FALSE(memIo.CreateDatabase(freshName, false, 1, "ZIP", false, "Blowfish", "", false));
}

// A file with one table "t" (an integer, an encrypted string of 8, and a blob)
// and two records written by hand: record 0 live, record 1 deleted.
class RecordReads : public ::testing::Test {
 protected:
  // The engine creates the table and the index; the record, blob and index blocks are then
  // appended by hand and hooked into the table header. The read tests therefore don't depend on
  // the engine's code for appending records.
  void SetUp() override {
    TTinyDBFileIO io(nullptr, fs_);
    ASSERT_TRUE(io.CreateDatabase("/db", true, 1, "ZLIB", true, "Blowfish", "pw", false));
    io.Open("/db", mtDisk, false, false);
    ASSERT_TRUE(io.CheckPassword("pw"));
    ASSERT_TRUE(io.CreateTable("t", {NewFieldItem("n", ftInteger, 0, 1),
                                     NewFieldItem("s", ftString, 8), NewFieldItem("b", ftBlob)}));
    ASSERT_TRUE(io.CreateIndex("t", "by_n", 0, {"n"}));
    // Read after CreateIndex, so that writing this copy back at the end keeps the index
    // definition.
    format::TTableHeader h;
    io.ReadTableHeader(0, h);

    // Blob content: compressed, then enciphered.
    TMemoryStream blob, stored;
    const std::string content(3000, 'q');
    blob.WriteBuffer(content.data(), 3000);
    io.EncodeData(blob, stored, true, true);

    // The new block goes at the current end of the file. It is a 4-byte link and 1024 entries of 5
    // bytes, 5124 in all; the link stays zero, so the chain ends with this block.
    const int32_t block = static_cast<int32_t>(io.FileSize());
    std::vector<uint8_t> recBlock(5124, 0);
    const int32_t fixed = block + 5124;  // 4 + 9 + 20 bytes
    // Entries 0 and 1 sit at 4 and 4 + 5. Both point to the same fixed data and differ in the
    // delete flag, which is all the tests need from record 1.
    format::EncodeRecordTabItem(&recBlock[4], {fixed, false});
    format::EncodeRecordTabItem(&recBlock[9], {fixed, true});
    io.WriteBuffer(block, recBlock.data(), 5124);
    std::vector<uint8_t> rec(33, 0);
    format::EncodeInt32(&rec[0], 42);
    std::memcpy(&rec[4], "hello", 5);
    // The whole 9-byte slot is enciphered, padding included, because it is read back and
    // deciphered as one unit of that length.
    io.EncodeField(&rec[4], &rec[4], true, 9);
    // The blob content follows the 33 bytes of fixed data directly. Its header, at offset 13 of
    // the record, gives the position, the coded size and the reserved size.
    const int32_t blobAt = fixed + 33;
    format::TBlobHeader{blobAt, static_cast<int32_t>(stored.Size()),
                        format::BlobAreaSize(static_cast<int32_t>(stored.Size()))}
        .EncodeTo(&rec[13]);
    io.WriteBuffer(fixed, rec.data(), 33);
    io.WriteBuffer(blobAt, stored.Memory(), stored.Size());
    // Asked again because the writes above have moved the end of the file.
    const int32_t idxBlock = static_cast<int32_t>(io.FileSize());
    std::vector<uint8_t> ib(8196, 0);
    // Each entry holds a record number and the number of the next entry: entry 0 leads to entry 1,
    // and -1 ends the list.
    format::EncodeIndexTabItem(&ib[4], {0, 1});
    format::EncodeIndexTabItem(&ib[12], {1, -1});
    io.WriteBuffer(idxBlock, ib.data(), 8196);
    // The header is written last, once the blocks it points to are in place.
    h.RecTabOffset = block;
    h.RecordTotal = 2;
    h.IndexHeader[0].IndexOffset = idxBlock;
    io.WriteTableHeader(0, h);
    recBlock_ = block;
  }
  platform::MemFileSystem fs_;
  int32_t recBlock_ = 0;
};

TEST_F(RecordReads, TablesEntriesFieldsAndDeletion) {
  TTinyDBFileIO io(nullptr, fs_);
  io.Open("/db", mtDisk, false, false);
  ASSERT_TRUE(io.CheckPassword("pw"));
  std::vector<std::string> names;
  io.GetTableNames(names);
  EXPECT_EQ(names, std::vector<std::string>{"t"});
  // Table and field names are found regardless of case, as "S" shows for the field below.
  EXPECT_EQ(io.GetTableIdxByName("T"), 0);
  EXPECT_TRUE(io.TableExists("t"));
  format::TTableHeader h;
  io.ReadTableHeader(0, h);
  EXPECT_EQ(TTinyDBFileIO::GetFieldIdxByName(h, "S"), 1);
  EXPECT_EQ(TTinyDBFileIO::GetFieldIdxByName(h, "x"), -1);

  format::TRecordTabItems items;
  TIntegerAry blocks;
  io.ReadRecordTab(h, items, blocks);
  ASSERT_EQ(items.size(), 2u);
  // blocks receives the file offset of each block in the chain, here a single one.
  EXPECT_EQ(blocks, TIntegerAry{recBlock_});
  EXPECT_FALSE(items[0].DeleteFlag);
  EXPECT_TRUE(items[1].DeleteFlag);
  format::TIndexTabItems idx;
  io.ReadIndexTab(h, 0, blocks, idx);
  ASSERT_EQ(idx.size(), 2u);
  EXPECT_EQ(idx[0].Next, 1);
  EXPECT_EQ(idx[1].Next, -1);

  const int64_t entry0 = format::RecordTabEntryPos(recBlock_, 0);
  TMemoryStream out;
  // The numbers are the field's offset in the record and its slot size: 0 and 4, then 4 and 9,
  // then 13 and 20. The flags say whether it is a blob, enciphered and compressed. Each call
  // replaces what out held before.
  io.ReadFieldData(out, entry0, 0, 4, false, false, false);
  EXPECT_EQ(format::DecodeInt32(out.Memory()), 42);
  io.ReadFieldData(out, entry0, 4, 9, false, true, false);
  // The length is given explicitly so that the four padding zeros are compared as well.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.Memory()), 9),
            std::string("hello\0\0\0\0", 9));
  io.ReadFieldData(out, entry0, 13, 20, true, true, true);
  EXPECT_EQ(std::string(out.Bytes().begin(), out.Bytes().end()), std::string(3000, 'q'));

  io.MarkRecordDeleted(entry0);
  // Reads the table again from the file, since the mark is written there and the items in memory
  // still hold the old flag.
  io.ReadRecordTab(h, items, blocks);
  EXPECT_TRUE(items[0].DeleteFlag);
}

// Sizes taken from the file are held against the file's real length before memory is reserved for
// them. No password check is needed, because table structures are not enciphered and the field
// reads ask for no deciphering.
TEST_F(RecordReads, DamagedTotalsAndBlobHeadersAreRefusedBeforeAllocating) {
  TTinyDBFileIO io(nullptr, fs_);
  io.Open("/db", mtDisk, false, false);
  format::TTableHeader h;
  io.ReadTableHeader(0, h);
  format::TRecordTabItems items;
  format::TIndexTabItems idx;
  TIntegerAry blocks;
  for (int32_t total : {0x7FFFFFFF, -5}) {
    h.RecordTotal = total;
    EXPECT_THROW(io.ReadRecordTab(h, items, blocks), EStreamError) << total;
    EXPECT_THROW(io.ReadIndexTab(h, 0, blocks, idx), EStreamError) << total;
  }
  // A total that fits the file but not the chain: the chain ends early.
  h.RecordTotal = 2000;
  EXPECT_THROW(io.ReadRecordTab(h, items, blocks), EChainDamage);
  EXPECT_THROW(io.ReadIndexTab(h, 0, blocks, idx), EChainDamage);
  // Back to a valid total, so that the index number is the only thing wrong in the next call.
  h.RecordTotal = 2;
  EXPECT_THROW(io.ReadIndexTab(h, 5, blocks, idx), EStreamError);
  // A chain starting outside the file: the engine's error with the offset.
  h.RecTabOffset = -10;
  EXPECT_THROW(io.ReadRecordTab(h, items, blocks), EChainDamage);

  // A blob header claiming 1 GiB at the end of the file.
  std::vector<uint8_t> bad(20, 0);
  // The position 100 lies inside the file; the size is what cannot be true. The second read below
  // asks for the same size directly, without a blob header.
  format::TBlobHeader{100, 1 << 30, 0}.EncodeTo(bad.data());
  const int64_t at = io.FileSize();
  io.WriteBuffer(at, bad.data(), 20);
  TMemoryStream out;
  EXPECT_THROW(io.ReadStoredField(out, at, 20, true, false, false), EStreamError);
  EXPECT_THROW(io.ReadStoredField(out, at, 1 << 30, false, false, false), EStreamError);
}

TEST(FileIO, CodingRoundTripsInEveryCombination) {
  platform::MemFileSystem fs;
  TTinyDBFileIO io(nullptr, fs);
  ASSERT_TRUE(io.CreateDatabase("/db", true, 1, "ZLIB", true, "Gost", "k", false));
  io.Open("/db", mtDisk, false, false);
  ASSERT_TRUE(io.CheckPassword("k"));
  // The long run compresses well, and the different ending would reveal a result that was cut
  // short.
  const std::string text = std::string(5000, 'a') + "tail";
  for (bool encrypt : {false, true}) {
    for (bool compress : {false, true}) {
      TMemoryStream src, coded, back;
      src.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
      io.EncodeData(src, coded, encrypt, compress);
      if (encrypt || compress) {
        EXPECT_NE(coded.Bytes(), src.Bytes());
      }
      io.DecodeData(coded, back, encrypt, compress);
      EXPECT_EQ(std::string(back.Bytes().begin(), back.Bytes().end()), text) << encrypt << compress;
      // Input and output are the same stream here, so its contents must not be lost before they
      // have been coded.
      io.EncodeData(src, src, encrypt, compress);  // in place
      io.DecodeData(src, src, encrypt, compress);
      EXPECT_EQ(std::string(src.Bytes().begin(), src.Bytes().end()), text);
    }
  }
  // An empty blob stays empty, even compressed and enciphered.
  TMemoryStream empty, coded;
  io.EncodeData(empty, coded, true, true);
  EXPECT_EQ(coded.Size(), 0);
}

TEST(FileIO, HelpersOfTheFileObject) {
  // Spaces and non-ASCII letters are allowed in names; an empty name and control characters are
  // not. The last case passes its length, because the string would otherwise end before the zero
  // byte.
  EXPECT_TRUE(IsValidName("a b"));
  EXPECT_TRUE(IsValidName("类别"));
  EXPECT_FALSE(IsValidName(""));
  EXPECT_FALSE(IsValidName("a\tb"));
  EXPECT_FALSE(IsValidName(std::string("a\0", 2)));
  EXPECT_EQ(PasswordCheckText("wkp"),
            kit::THash::HashText(kit::THash_SHA::Class(), nullptr, "wkp"));
}

// Pipes between a test and a forked child that holds the file open or locked.
class ChildProcess {
 public:
  // body runs in the child; it may Signal() the parent and Await() it.
  explicit ChildProcess(const std::function<void(ChildProcess&)>& body) {
    // Both pipes must exist before the fork so that parent and child share them. Index 0 is the
    // reading end and index 1 the writing end; each side then closes the two ends it does not use.
    if (::pipe(toParent_) != 0 || ::pipe(toChild_) != 0) std::abort();
    pid_ = ::fork();
    if (pid_ == 0) {
      inChild_ = true;
      ::close(toParent_[0]);
      ::close(toChild_[1]);
      // The child leaves through _exit with 0, or 2 if body threw. It must not return into the
      // test, where it would run the rest of it and clean up the parent's temporary directory.
      int code = 0;
      try {
        body(*this);
      } catch (...) {
        code = 2;
      }
      ::_exit(code);
    }
    ::close(toParent_[1]);
    ::close(toChild_[0]);
  }
  // Closing our ends first lets a child that still waits for us see the end
  // of its pipe and finish, also when a test stopped early.
  ~ChildProcess() {
    ::close(toChild_[1]);
    ::close(toParent_[0]);
    Wait();
  }
  // Sends one byte towards the other side. The pipe keeps it, so a signal sent before the other
  // side waits is not lost.
  void Signal() {
    const char c = 'x';
    (void)!::write(inChild_ ? toParent_[1] : toChild_[1], &c, 1);
  }
  // Blocks until a byte arrives or the other side has closed its end, and returns the same way in
  // both cases.
  void Await() {
    char c;
    (void)!::read(inChild_ ? toChild_[0] : toParent_[0], &c, 1);
  }
  // Can be called repeatedly: the first call collects the child and keeps its exit code, later
  // ones return that. The result is -1 if the child was ended by a signal or the fork failed.
  int Wait() {
    if (pid_ <= 0) return status_;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return status_;
  }

 private:
  int toParent_[2] = {-1, -1};
  int toChild_[2] = {-1, -1};
  pid_t pid_ = -1;
  // Set in the child's copy of the object alone; it decides which pipe Signal and Await use.
  bool inChild_ = false;
  int status_ = -1;
};

// Counts the pauses between lock attempts; the third pause can run an action.
class CountingSleeps : public platform::ForwardingFileSystem {
 public:
  CountingSleeps() : ForwardingFileSystem(platform::PosixFileSystem()) {}
  void Sleep(uint32_t ms) override {
    ++sleeps;
    // Runs before the real pause, and once at most, since the counter equals 3 a single time.
    if (sleeps == 3 && onThird) onThird();
    Target().Sleep(ms);
  }
  int sleeps = 0;
  std::function<void()> onThird;
};

class BetweenProcesses : public ::testing::Test {
 protected:
  // The creating object is gone when this returns, so the parent does not hold the file while a
  // child tries to open it.
  void SetUp() override {
    path_ = dir_.File("shared.dat");
    TTinyDBFileIO io(nullptr, platform::PosixFileSystem());
    ASSERT_TRUE(io.CreateDatabase(path_, false, 1, "ZIP", false, "Blowfish", "", false));
  }
  // A child that opens the file (exclusively when asked), optionally takes
  // the lock, signals, and holds on until the parent signals back.
  std::unique_ptr<ChildProcess> Holder(bool lock, bool exclusive) {
    const std::string path = path_;
    return std::make_unique<ChildProcess>([path, lock, exclusive](ChildProcess& self) {
      TestLink link;
      TTinyDBFileIO io(&link, platform::PosixFileSystem());
      io.Open(path, mtDisk, exclusive, false);
      if (lock) io.Lock();
      // The first signal says that the file is open and, if asked for, locked. The second says
      // that the lock is released; the file itself stays open until the parent signals again.
      self.Signal();
      self.Await();
      if (lock) io.Unlock();
      self.Signal();
      self.Await();
    });
  }
  TempDir dir_;
  std::string path_;
};

TEST_F(BetweenProcesses, LockGivesUpAfterTheRetryCount) {
  auto child = Holder(true, false);
  // Without this the parent could try the lock before the child holds it.
  child->Await();
  CountingSleeps fs;
  TestLink link;
  link.retries = 2;
  TTinyDBFileIO io(&link, fs);
  io.Open(path_, mtDisk, false, false);
  EXPECT_EQ(ErrorOf([&] { io.Lock(); }), "等待解锁超时");
  EXPECT_EQ(fs.sleeps, 2);  // three failed attempts, two waits between them
  child->Signal();
  child->Await();
  io.Lock();  // free again once the other process let go
  io.Unlock();
  // The child is in its second wait. This lets it finish, and exit code 0 confirms that nothing
  // threw on its side.
  child->Signal();
  EXPECT_EQ(child->Wait(), 0);
}

// A retry count of 0 means no limit. The holder lets go during the third pause, so the lock cannot
// be obtained with fewer than three pauses.
TEST_F(BetweenProcesses, LockWithoutRetryLimitWaitsForTheOtherProcess) {
  auto child = Holder(true, false);
  child->Await();
  CountingSleeps fs;
  fs.onThird = [&] {
    child->Signal();  // let the holder unlock while we are waiting
    // Waits for the child's confirmation, so that the lock is free before the next attempt.
    child->Await();
  };
  TestLink link;
  link.retries = 0;
  link.wait = 5;
  TTinyDBFileIO io(&link, fs);
  io.Open(path_, mtDisk, false, false);
  io.Lock();
  EXPECT_GE(fs.sleeps, 3);
  io.Unlock();
  child->Signal();
  EXPECT_EQ(child->Wait(), 0);
}

// The refusal works both ways: an exclusive open fails while another process has the file open,
// and an ordinary open fails while another process holds it exclusively.
TEST_F(BetweenProcesses, ExclusiveOpeningRefusesAndIsRefused) {
  {
    auto child = Holder(false, false);
    child->Await();
    TTinyDBFileIO io(nullptr, platform::PosixFileSystem());
    const std::string error = ErrorOf([&] { io.Open(path_, mtDisk, true, false); });
    EXPECT_NE(error.find("being used by another process"), std::string::npos) << error;
    EXPECT_NE(error.find(path_), std::string::npos) << error;
    EXPECT_FALSE(io.IsOpen());
    // The holder waits twice, so it takes two signals to let it end. The destructor at the end of
    // the block then waits for it, and its file is closed before the next holder opens the same
    // one.
    child->Signal();
    child->Await();
    child->Signal();
  }
  auto child = Holder(false, true);
  child->Await();
  TTinyDBFileIO io(nullptr, platform::PosixFileSystem());
  EXPECT_THROW(io.Open(path_, mtDisk, false, true), EStreamError);
  child->Signal();
  child->Await();
  child->Signal();
  EXPECT_EQ(child->Wait(), 0);
}

TEST(FileIO, TwoHandlesInOneProcessExcludeEachOther) {
  TestLink link;
  link.retries = 1;
  TempDir dir;
  TTinyDBFileIO a(&link, platform::PosixFileSystem()), b(&link, platform::PosixFileSystem());
  ASSERT_TRUE(a.CreateDatabase(dir.File("d"), false, 1, "ZIP", false, "Blowfish", "", false));
  a.Open(dir.File("d"), mtDisk, false, false);
  b.Open(dir.File("d"), mtDisk, false, false);
  a.Lock();
  // The failed second attempt must not drop the lock already held: b is still refused afterwards.
  EXPECT_EQ(ErrorOf([&] { a.Lock(); }), "等待解锁超时");  // not re-entrant
  EXPECT_EQ(ErrorOf([&] { b.Lock(); }), "等待解锁超时");
  a.Unlock();
  b.Lock();
  b.Unlock();
}

TEST(FileIO, FailedWritesReleaseTheLockAndLeaveAReadableFile) {
  // For N = 1, 2, ...: a table creation whose Nth read or write fails must
  // report the error, release the lock, and leave a file that still opens.
  platform::MemFileSystem mem;
  platform::FaultFileSystem fault(mem);
  TestLink link;
  // With one retry a lock left behind shows up as a timeout; with 0 the test would hang.
  link.retries = 1;
  // The loop ends at the first n beyond the number of operations a creation needs. The fault then
  // does not strike, and the table must exist.
  for (uint64_t n = 1;; ++n) {
    // Works on mem directly, so creating the new file each round passes the fault layer by.
    TTinyDBFileIO setup(nullptr, mem);
    ASSERT_TRUE(setup.CreateDatabase("/db", false, 1, "ZIP", false, "Blowfish", "", false));
    TTinyDBFileIO io(&link, fault);
    io.Open("/db", mtDisk, false, false);
    // Armed after Open, so that counting starts with the table creation. Odd n gives a short write
    // and even n an error.
    fault.FailAt(n, n % 2 ? platform::FaultFileSystem::Fault::kShortWrite
                          : platform::FaultFileSystem::Fault::kError);
    bool reported = false;
    try {
      // A failure inside the automatic index shows as a false result.
      reported =
          !io.CreateTable("t", {NewFieldItem("id", ftAutoInc), NewFieldItem("s", ftString, 10)});
    } catch (const EStreamError&) {
      reported = true;
    }
    const bool failed = fault.Failed();
    fault.Disarm();
    // Holds in both directions: no fault goes unreported, and no error is reported without one.
    EXPECT_EQ(reported, failed) << n;
    TTinyDBFileIO other(&link, mem);
    other.Open("/db", mtDisk, false, true);
    other.Lock();  // the failed operation let go of the lock
    other.Unlock();
    if (!failed) {
      EXPECT_TRUE(other.TableExists("t"));
      break;
    }
    // A limit in case the fault keeps striking, so that the loop cannot run forever.
    ASSERT_LT(n, 100u);
  }
}

}  // namespace
}  // namespace engine
