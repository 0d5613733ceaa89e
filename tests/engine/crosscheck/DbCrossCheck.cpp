// engine_db_crosscheck: writes a database file of a fixed content, or checks that a file holds
// exactly that content, so that a file written by one system's build can be read by another's
// (and the two files compared byte for byte). Plain and encrypted-and-compressed files.
//   engine_db_crosscheck write|check PATH [--secure]
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "engine/BlobStreams.h"
#include "engine/RecordImage.h"
#include "engine/TinyDBFileIO.h"
#include "engine/TinySession.h"
#include "engine/TinyTableIO.h"

#ifdef _WIN32
#include "platform/win32/Win32Services.h"
#else
#include "platform/posix/PosixServices.h"
#endif

namespace {

using namespace engine;

// The choice is made at compile time, so Write and Check in one build share the same file system.
// The include block above must follow the same _WIN32 test.
platform::FileSystem& SystemFiles() {
#ifdef _WIN32
  return platform::Win32FileSystem();
#else
  return platform::PosixFileSystem();
#endif
}

constexpr char kPassword[] = "crosscheck";

struct Row {
  int32_t number;
  const char* name;
  std::string memo;
  std::string blob;
};

// The order of the rows is part of the content. Write appends them in this order, and Check
// expects row i at position i of the physical list with id i + 1. Check also holds the four names,
// sorted, in a list of its own, so a row added or renamed here must be changed there too.
const std::vector<Row>& Rows() {
  // The second blob gives its length, 4, because its first byte is zero: built from the pointer
  // alone, the string would end there and be empty. Static storage lets Rows hand out a reference
  // that stays valid.
  static const std::vector<Row> rows = {
      {7, "beta", "second", std::string(70000, 'b')},
      {-1, "Alpha", "首行 memo", std::string("\0\1\2\xff", 4)},
      {123456789, "gamma", "", ""},
      {0, "delta", std::string(300, 'm'), std::string(64, 'x')},
  };
  return rows;
}

struct Link : TTinyDatabaseLink {
  int32_t LockRetryCount() const override { return 0; }
  int32_t LockWaitTime() const override { return 1; }
};

// Works in two stages: one TTinyDBFileIO creates the file and is destroyed at the end of the inner
// block, then a second opens the same path and adds the table, the index and the rows. Failures
// reported by a false result become exceptions, which main turns into exit code 1.
void Write(const std::string& path, bool secure) {
  {
    TTinyDBFileIO io(nullptr, SystemFiles());
    // The one flag is passed twice, so a file gets both compression and encryption or neither. The
    // other arguments are the same for either kind.
    if (!io.CreateDatabase(path, secure, 6, "ZLIB", secure, "Blowfish", kPassword, false))
      throw std::runtime_error("cannot create " + path);
  }
  // Declared before io, which is given its address, so that it is destroyed after io.
  Link link;
  TTinyDBFileIO io(&link, SystemFiles());
  io.Open(path, mtDisk, false, false);
  if (!io.CheckPassword(kPassword)) throw std::runtime_error("password refused");
  // The order of the fields fixes the numbers used below and in Check: id 0, number 1, name 2,
  // memo 3, data 4. The index is created only if the table was.
  if (!io.CreateTable("items", {NewFieldItem("id", ftAutoInc), NewFieldItem("number", ftInteger),
                                NewFieldItem("name", ftString, 32), NewFieldItem("memo", ftMemo),
                                NewFieldItem("data", ftBlob)}) ||
      !io.CreateIndex("items", "byname", 0, {"name"}))
    throw std::runtime_error("cannot create the table");
  TTinyTableIO table(io);
  table.SetTableName("items");
  table.Open();
  TRecordImage image(table);
  for (const Row& row : Rows()) {
    image.Reset();
    // Slot 0 is not filled in here, yet Check expects the ids 1 to 4 there in the order of
    // appending.
    std::memcpy(image.Slot(1).data(), &row.number, sizeof row.number);
    // The name goes in without its terminating zero, so the rest of the slot keeps what Reset left
    // there. A longer name must still fit the slot of the field made above with size 32.
    std::memcpy(image.Slot(2).data(), row.name, std::strlen(row.name));
    image.Blob(3)->Write(row.memo.data(), static_cast<int64_t>(row.memo.size()));
    image.Blob(4)->Write(row.blob.data(), static_cast<int64_t>(row.blob.size()));
    table.AppendRecordData(image.Buffers(), true);
  }
  table.Close();
}

// Rewinds first, because the stream's position may be anywhere. The string gets its full size
// before the read, as Read fills existing characters; an empty blob gives an empty string.
std::string BlobOf(TRecordImage& image, int32_t f) {
  TOptimBlobStream& s = *image.Blob(f);
  std::string out(static_cast<size_t>(s.Size()), '\0');
  s.SetPosition(0);
  s.Read(out.data(), static_cast<int64_t>(out.size()));
  return out;
}

// Returns false when the content differs, but throws when the password is refused. It takes no
// flag for the kind of file: the same calls serve both.
bool Check(const std::string& path) {
  Link link;
  TTinyDBFileIO io(&link, SystemFiles());
  io.Open(path, mtDisk, false, false);
  if (!io.CheckPassword(kPassword)) throw std::runtime_error("password refused");
  TTinyTableIO table(io);
  table.SetTableName("items");
  table.Open();
  bool ok = true;
  // Reports a mismatch without stopping, so that every differing field of a record is named. Once
  // ok is false it stays false, and the loops end before their next record.
  auto expect = [&](bool good, const std::string& what) {
    if (!good) std::cerr << "mismatch: " << what << "\n";
    ok = ok && good;
  };
  const std::vector<Row>& rows = Rows();
  // Comes before the loop because a wrong count clears ok, and then no record is read by a
  // position the list may not have.
  expect(table.PhysicalList().Count() == static_cast<int32_t>(rows.size()), "record count");
  TRecordImage image(table);
  for (int32_t i = 0; ok && i < static_cast<int32_t>(rows.size()); ++i) {
    table.ReadRecordData(image.Buffers(), table.PhysicalList(), i);
    const Row& row = rows[static_cast<size_t>(i)];
    int32_t id = 0, number = 0;
    std::memcpy(&id, image.Slot(0).data(), sizeof id);
    std::memcpy(&number, image.Slot(1).data(), sizeof number);
    const char* name = reinterpret_cast<const char*>(image.Slot(2).data());
    const std::string at = " of record " + std::to_string(i);
    expect(id == i + 1, "id" + at);
    expect(number == row.number, "number" + at);
    // strnlen keeps the read inside the slot when a name fills it and leaves no room for a zero.
    expect(std::string(name, strnlen(name, image.Slot(2).size())) == row.name, "name" + at);
    expect(BlobOf(image, 3) == row.memo, "memo" + at);
    expect(BlobOf(image, 4) == row.blob, "data" + at);
  }
  // The index over the name: the collation's order (case-blind here for the letters).
  const char* byName[] = {"Alpha", "beta", "delta", "gamma"};
  // The rows were appended as beta, Alpha, gamma, delta, so a list in physical order would already
  // fail at position 0.
  const TIndexList& list = table.ListOfIndex(1);
  expect(list.Count() == 4, "index count");
  for (int32_t i = 0; ok && i < list.Count(); ++i) {
    table.ReadRecordData(image.Buffers(), list, i);
    const char* name = reinterpret_cast<const char*>(image.Slot(2).data());
    expect(std::string(name) == byName[i], "index order at " + std::to_string(i));
  }
  table.Close();
  return ok;
}

}  // namespace

// Exit codes: 0 for success or help, 1 for differing content or an exception, 2 for wrong usage.
int main(int argc, char** argv) {
  const std::string usage = "usage: engine_db_crosscheck write|check PATH [--secure]";
  if (argc >= 2 && std::string(argv[1]) == "--help") {
    std::cout << usage << "\n";
    return 0;
  }
  // After this check argc is 3 or 4, and 4 means that --secure was given, which is why argc == 4
  // can serve as the flag for Write.
  if (argc < 3 || argc > 4 || (argc == 4 && std::string(argv[3]) != "--secure")) {
    std::cerr << usage << "\n";
    return 2;
  }
  const std::string command = argv[1], path = argv[2];
#ifdef _WIN32
  platform::Services services = platform::Win32Services(platform::IdleTimers());
#else
  platform::Services services = platform::PosixServices(platform::IdleTimers());
#endif
  engine::Sessions().SetServices(&services);
  // Declared after services, so on every return its destructor runs first and the sessions drop
  // the pointer while services still exists.
  struct Release {
    ~Release() { engine::Sessions().SetServices(nullptr); }
  } release;
  try {
    if (command == "write") {
      Write(path, argc == 4);
      return 0;
    }
    if (command == "check") {
      if (Check(path)) return 0;
      std::cerr << "engine_db_crosscheck: " << path << " does not hold the expected content\n";
      return 1;
    }
    std::cerr << usage << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "engine_db_crosscheck: " << e.what() << "\n";
    return 1;
  }
}
