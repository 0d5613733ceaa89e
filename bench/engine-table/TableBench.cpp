// Appends, indexed point lookups and full scans on a table shaped like the
// collection database's "category" table (18 fields, Blowfish, index on "id"),
// side by side with SQLite 3 and SQLCipher on the same schema, and the Blowfish
// decoding rate that bounds a full scan, and a text dump of the table by
// moviro-db beside the sqlite3 shell's (whole processes). 10,000 and 100,000
// rows by default; MOVIRO_BENCH_LARGE=1 adds 1,000,000.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <malloc.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine-table/CategoryShape.h"
#include "engine/BlobStreams.h"
#include "engine/FieldBuffers.h"
#include "engine/TinyDBFileIO.h"
#include "engine/TinySession.h"
#include "engine/TinyTableIO.h"
#include "platform/ModuleLoader.h"
#include "platform/posix/PosixServices.h"

namespace {

using namespace engine;

// The same constant creates the database, passes CheckPassword and goes onto the dump command line
// in DumpProcess, so all three stay in step when it changes.
constexpr char kPassword[] = "wkp";

// The folder is named and created once, on the first call, because the path sits in a
// function-local static. Later calls return the same path. Two random_device draws go into the
// name so that two runs at the same time do not share a folder.
std::string TempFolder() {
  static const std::string folder = [] {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() /
               ("moviro-table-bench-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir.string();
  }();
  return folder;
}

// main holds one of these, so the folder goes when main returns. The tables cached in Filled are
// statics and outlive main, so their files are still open at that moment; POSIX allows an open
// file to be unlinked. The error_code overload keeps a failed removal from throwing out of the
// destructor.
struct FolderCleanup {
  ~FolderCleanup() {
    std::error_code ignored;
    std::filesystem::remove_all(TempFolder(), ignored);
  }
};

// Record ids in random order: a permutation of 1..n spread over a wider range.
std::vector<int64_t> Ids(int64_t n) {
  std::vector<int64_t> ids(static_cast<size_t>(n));
  // For n = 3 the ids are 1, 8 and 15 before shuffling. The Lookup benchmark rebuilds ids with the
  // same formula, so the two must change together.
  for (int64_t i = 0; i < n; ++i) ids[static_cast<size_t>(i)] = i * 7 + 1;
  // The fixed seed gives each backend the same insertion order for a given n, so their index work
  // can be compared.
  std::shuffle(ids.begin(), ids.end(), std::mt19937_64(42));
  return ids;
}

// The text values of one row, shared by the engine and the SQL tables so that both store the same
// data.
struct RowText {
  std::string name, path, comment, ext[4];
};
// The values follow from the id alone. Id 99 gives the name "category 99", the path
// "/root/branch/2/category 99" (99 % 97 = 2), the comment "collected movies of group 8" (99 % 13 =
// 8) and "extra 99"; the other three ext strings stay empty.
RowText TextOf(int64_t id) {
  RowText t;
  t.name = "category " + std::to_string(id);
  t.path = "/root/branch/" + std::to_string(id % 97) + "/" + t.name;
  t.comment = "collected movies of group " + std::to_string(id % 13);
  for (int k = 0; k < 4; ++k) t.ext[k] = k == 0 ? "extra " + std::to_string(id) : "";
  return t;
}

// ---- The engine ----

struct QuietLink : TTinyDatabaseLink {};

// One open engine table with a single set of field buffers. Append, Lookup and the scans all go
// through those buffers, so each call overwrites what the one before left there, and an instance
// serves one caller at a time.
class EngineTable {
 public:
  // With create set, the database file is made first, then opened, unlocked with the password and
  // given its table and index. Without it, the file at path must already hold the "category"
  // table. Both ways end with the table open and one buffer slot per field.
  EngineTable(const std::string& path, bool create) {
    if (create) {
      // The maker lives only in this block, so it is destroyed before io_ opens the same path.
      TTinyDBFileIO maker(nullptr, platform::PosixFileSystem());
      maker.CreateDatabase(path, false, 0, "ZLIB", true, "Blowfish", kPassword, true);
    }
    io_ = std::make_unique<TTinyDBFileIO>(&link_, platform::PosixFileSystem());
    io_->Open(path, mtDisk, false, false);
    io_->CheckPassword(kPassword);
    if (create) {
      io_->CreateTable("category", bench::CategoryFields());
      io_->CreateIndex("category", "ById", 0, {"id"});
    }
    table_ = std::make_unique<TTinyTableIO>(*io_);
    table_->SetTableName("category");
    table_->Open();
    // Each field gets its own zeroed byte vector of the slot size the format prescribes, and
    // buffers_ keeps a raw pointer into it. Growing slots_ moves the inner vectors but not their
    // heap blocks, so pointers added earlier stay valid. Resizing a slot later would break them.
    for (int32_t f = 0; f < table_->FieldDefs().Count(); ++f) {
      const TTinyFieldDef& def = table_->FieldDefs().Items(f);
      slots_.emplace_back(static_cast<size_t>(format::FieldSlotSize(def.FieldType, def.FieldSize)),
                          0);
      buffers_.Add(slots_.back().data(), def.FieldType, static_cast<int32_t>(slots_.back().size()));
    }
  }

  // Fills the slots by field position: 0 to 2 are integers, 3 to 9 texts, 10 to 13 integers, 14 to
  // 17 two-byte flags. Fields that are not set here (2, 11 to 13, 15 to 17) are stored as zero,
  // matching the zeros that SqlTable::Append binds.
  void Append(int64_t id) {
    const RowText t = TextOf(id);
    // Clearing comes first because Text copies only the characters it has. Without it, a short
    // name would keep the tail of a longer one from the previous record or lookup.
    for (auto& s : slots_) std::fill(s.begin(), s.end(), 0);
    Put(0, id);
    Put(1, id / 10);
    Text(3, t.name);
    Text(4, t.path);
    Text(5, t.comment);
    for (int k = 0; k < 4; ++k) Text(6 + k, t.ext[k]);
    Put(10, id * 3);
    uint16_t yes = 1;
    // The flag slot is two bytes wide, so it is written directly; Put would copy eight bytes and
    // run past its end.
    std::memcpy(slots_[14].data(), &yes, 2);
    table_->AppendRecordData(buffers_, false);
  }

  // Finds id through the index and reads the whole record; false when absent.
  bool Lookup(int64_t id) {
    // The search key travels in the id slot of the shared buffers. On a hit, ReadRecordData then
    // fills those same slots with the record found.
    Put(0, id);
    int32_t state;
    const TIndexList& list = table_->ListOfIndex(0);
    const int32_t pos = table_->SearchIndexExact(buffers_, list, false, 0, state, 0);
    if (state != kSearchFound) return false;
    table_->ReadRecordData(buffers_, list, pos);
    return true;
  }

  // Walks the physical list the way a dataset reads it: runs of records that
  // lie one after another in the file come with one lock and one read.
  int64_t Scan() {
    int64_t sum = 0;
    const TIndexList& list = table_->PhysicalList();
    // The callback takes no record data as an argument; Visit reads the current record from the
    // shared slots, so it has to run inside the callback, before the next record replaces it.
    table_->ReadRecordsData(buffers_, list, 0, list.Count(), [&](int32_t) {
      sum += Visit();
      return true;
    });
    return sum;
  }

  // The same walk with one ReadRecordData (one lock, one read) per record.
  int64_t ScanRecordByRecord() {
    int64_t sum = 0;
    const TIndexList& list = table_->PhysicalList();
    for (int32_t p = 0; p < list.Count(); ++p) {
      table_->ReadRecordData(buffers_, list, p);
      sum += Visit();
    }
    return sum;
  }

  TTinyDBFileIO& FileIO() { return *io_; }

 private:
  // Uses the id and the first character of the name, so that a scan's result depends on what was
  // read. Every name starts with 'c' (99), so the record with id 8 adds 107.
  int64_t Visit() const {
    int64_t id;
    std::memcpy(&id, slots_[0].data(), 8);
    return id + slots_[3][0];
  }
  // Copies eight bytes without a check, so f must be a field with an eight-byte slot.
  void Put(int32_t f, int64_t v) { std::memcpy(slots_[f].data(), &v, 8); }
  // Cuts the text to one byte less than the slot, so a 65-byte slot takes at most 64 characters.
  // The last byte keeps the zero that Append put there, and no terminator is written here.
  void Text(int32_t f, const std::string& s) {
    std::memcpy(slots_[f].data(), s.data(), std::min(s.size(), slots_[f].size() - 1));
  }

  // Declaration order matters: members are destroyed in reverse, so the table goes before the file
  // object it was built on, and that goes before the link whose address it was given.
  QuietLink link_;
  std::unique_ptr<TTinyDBFileIO> io_;
  std::unique_ptr<TTinyTableIO> table_;
  std::vector<std::vector<uint8_t>> slots_;
  TFieldBuffers buffers_;
};

// ---- SQLite 3 and SQLCipher, each loaded privately ----

struct SqliteApi {
  // The pointers below lead into this module and are usable only while it stays loaded.
  std::unique_ptr<platform::LoadedModule> module;
  // decltype takes each signature from sqlite3.h without calling or linking the function, so two
  // libraries with the same symbol names can be used side by side through two of these structs.
  decltype(&sqlite3_open_v2) open_v2;
  decltype(&sqlite3_close) close;
  decltype(&sqlite3_exec) exec;
  decltype(&sqlite3_prepare_v2) prepare_v2;
  decltype(&sqlite3_step) step;
  decltype(&sqlite3_reset) reset;
  decltype(&sqlite3_finalize) finalize;
  decltype(&sqlite3_bind_int64) bind_int64;
  decltype(&sqlite3_bind_text) bind_text;
  decltype(&sqlite3_column_int64) column_int64;
  decltype(&sqlite3_column_text) column_text;
  decltype(&sqlite3_column_count) column_count;
  decltype(&sqlite3_errmsg) errmsg;

  // Returns a fully resolved table of functions or throws; a missing symbol is reported with its
  // name and the library path. The unique_ptr frees the half-filled struct if that happens.
  static SqliteApi* Load(const std::string& path) {
    auto api = std::make_unique<SqliteApi>();
    api->module = platform::SystemModuleLoader().Load(path);
    // The target type is deduced from the member passed in, so each symbol is cast to exactly the
    // signature declared above.
    auto get = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(api->module->Symbol(name));
      if (!fn) throw std::runtime_error(std::string("missing ") + name + " in " + path);
    };
    get(api->open_v2, "sqlite3_open_v2");
    get(api->close, "sqlite3_close");
    get(api->exec, "sqlite3_exec");
    get(api->prepare_v2, "sqlite3_prepare_v2");
    get(api->step, "sqlite3_step");
    get(api->reset, "sqlite3_reset");
    get(api->finalize, "sqlite3_finalize");
    get(api->bind_int64, "sqlite3_bind_int64");
    get(api->bind_text, "sqlite3_bind_text");
    get(api->column_int64, "sqlite3_column_int64");
    get(api->column_text, "sqlite3_column_text");
    get(api->column_count, "sqlite3_column_count");
    get(api->errmsg, "sqlite3_errmsg");
    // Ownership passes to the caller.
    return api.release();
  }
};

// The library is loaded on first use and the pointer is never deleted. That keeps the functions
// callable when the static cache in Filled is destroyed at exit and its tables finalize their
// statements and close.
SqliteApi& Sqlite() {
  static SqliteApi* api = SqliteApi::Load(MOVIRO_SQLITE_LIBRARY);
  return *api;
}
// Kept apart from Sqlite() so that each table calls into the library it was opened with.
SqliteApi& SqlCipher() {
  static SqliteApi* api = SqliteApi::Load(MOVIRO_SQLCIPHER_LIBRARY);
  return *api;
}

// The SQL counterpart of EngineTable: one connection and three statements prepared once and
// reused, so parsing and planning the SQL is not part of the timed work.
class SqlTable {
 public:
  SqlTable(SqliteApi& api, const std::string& path, bool create, bool cipher) : api_(api) {
    // A file left at this path would already have the table, and CREATE TABLE would then fail.
    if (create) std::filesystem::remove(path);
    if (api_.open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
      throw std::runtime_error("cannot open " + path);
    if (cipher) Exec("PRAGMA key = 'moviro bench passphrase'");
    // No transaction is opened anywhere here, so each insert commits by itself. Turning off the
    // journal and the syncs removes the cost that each of those commits would otherwise carry.
    Exec("PRAGMA journal_mode=OFF");
    Exec("PRAGMA synchronous=OFF");
    if (create) {
      Exec(
          "CREATE TABLE category (id INTEGER, parent_id INTEGER, level INTEGER, name TEXT, "
          "path TEXT, comment TEXT, ext_str_1 TEXT, ext_str_2 TEXT, ext_str_3 TEXT, "
          "ext_str_4 TEXT, ext_int_1 INTEGER, ext_int_2 INTEGER, ext_int_3 INTEGER, "
          "ext_int_4 INTEGER, ext_bool_1 INTEGER, ext_bool_2 INTEGER, ext_bool_3 INTEGER, "
          "ext_bool_4 INTEGER)");
      Exec("CREATE INDEX ById ON category(id)");
    }
    // The statements come after the schema because preparing them resolves the table and its
    // columns. The 18 placeholders stand for the 18 columns in order.
    insert_ = Prepare("INSERT INTO category VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    lookup_ = Prepare("SELECT * FROM category WHERE id = ?");
    scan_ = Prepare("SELECT * FROM category");
  }
  // Statements are finalized before the connection is closed, since sqlite3_close refuses with
  // SQLITE_BUSY while any remain.
  ~SqlTable() {
    api_.finalize(insert_);
    api_.finalize(lookup_);
    api_.finalize(scan_);
    api_.close(db_);
  }

  void Append(int64_t id) {
    const RowText t = TextOf(id);
    const int64_t ints[] = {id, id / 10, 0};
    // Bind positions count from 1, so the integers take 1 to 3, the texts 4 to 10 and the tail 11
    // to 18. Together that is 3 + 7 + 8 = 18 parameters, all bound anew for each row.
    for (int i = 0; i < 3; ++i) api_.bind_int64(insert_, i + 1, ints[i]);
    const std::string* texts[] = {&t.name,   &t.path,   &t.comment, &t.ext[0],
                                  &t.ext[1], &t.ext[2], &t.ext[3]};
    // SQLITE_STATIC tells SQLite not to copy the text, so the strings must live until step has
    // run. They belong to t, which lasts to the end of this method.
    for (int i = 0; i < 7; ++i)
      api_.bind_text(insert_, 4 + i, texts[i]->c_str(), static_cast<int>(texts[i]->size()),
                     SQLITE_STATIC);
    // The 1 at index 4 lands on parameter 15, ext_bool_1, the same column that the engine sets
    // through slot 14.
    const int64_t tail[] = {id * 3, 0, 0, 0, 1, 0, 0, 0};
    for (int i = 0; i < 8; ++i) api_.bind_int64(insert_, 11 + i, tail[i]);
    if (api_.step(insert_) != SQLITE_DONE) throw std::runtime_error(api_.errmsg(db_));
    // A statement that has been stepped must be reset before new values can be bound to it for the
    // next row.
    api_.reset(insert_);
  }

  // Reads every matching row to the end rather than stopping at the first. The ids are unique
  // here, so that means one row and one further step that reports the end.
  bool Lookup(int64_t id) {
    api_.bind_int64(lookup_, 1, id);
    bool found = false;
    while (api_.step(lookup_) == SQLITE_ROW) {
      found = true;
      ReadRow(lookup_);
    }
    api_.reset(lookup_);
    return found;
  }

  int64_t Scan() {
    int64_t sum = 0;
    while (api_.step(scan_) == SQLITE_ROW) sum += ReadRow(scan_);
    // Rewinds the statement so that the next scan begins at the first row again.
    api_.reset(scan_);
    return sum;
  }

 private:
  // Fetches every column, texts (3 to 9) as text and the rest as integers, so SQLite has to
  // produce the whole row. Only the first byte of each text is added, and NULL counts as 0. The
  // sum differs from the one Visit makes; it only serves to keep the reads in use.
  int64_t ReadRow(sqlite3_stmt* s) {
    int64_t sum = 0;
    const int n = api_.column_count(s);
    for (int c = 0; c < n; ++c) {
      if (c >= 3 && c < 10) {
        const unsigned char* text = api_.column_text(s, c);
        sum += text ? text[0] : 0;
      } else {
        sum += api_.column_int64(s, c);
      }
    }
    return sum;
  }
  void Exec(const char* sql) {
    char* error = nullptr;
    if (api_.exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK)
      throw std::runtime_error(std::string(sql) + ": " + (error ? error : "?"));
  }
  // The -1 lets SQLite read the SQL up to its terminating zero. The caller owns the statement, and
  // the destructor finalizes the three made in the constructor.
  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (api_.prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK)
      throw std::runtime_error(api_.errmsg(db_));
    return s;
  }

  SqliteApi& api_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* lookup_ = nullptr;
  sqlite3_stmt* scan_ = nullptr;
};

// ---- Backends behind one face ----

struct Backend {
  // Lets the benchmarks treat all stores alike. The destructor is virtual because instances are
  // deleted through unique_ptr<Backend>.
  virtual ~Backend() = default;
  virtual void Append(int64_t id) = 0;
  virtual bool Lookup(int64_t id) = 0;
  virtual int64_t Scan() = 0;
};
struct EngineBackend : Backend {
  EngineBackend(const std::string& p, bool c) : t(p, c) {}
  void Append(int64_t id) override { t.Append(id); }
  bool Lookup(int64_t id) override { return t.Lookup(id); }
  int64_t Scan() override { return t.Scan(); }
  // Public so that the engine-only benchmarks can reach ScanRecordByRecord and FileIO behind the
  // common interface.
  EngineTable t;
};
struct SqlBackend : Backend {
  SqlBackend(SqliteApi& api, const std::string& p, bool c, bool cipher) : t(api, p, c, cipher) {}
  void Append(int64_t id) override { t.Append(id); }
  bool Lookup(int64_t id) override { return t.Lookup(id); }
  int64_t Scan() override { return t.Scan(); }
  SqlTable t;
};

enum class Kind { kEngine, kSqlite, kSqlCipher };
// The result goes into file names as well as benchmark names, so two kinds must not share one.
const char* Name(Kind k) {
  return k == Kind::kEngine ? "engine" : k == Kind::kSqlite ? "sqlite" : "sqlcipher";
}

// The default branch is SQLCipher, keyed. A new Kind needs a case of its own, or it would silently
// run as SQLCipher.
std::unique_ptr<Backend> MakeBackend(Kind kind, const std::string& path, bool create) {
  switch (kind) {
    case Kind::kEngine:
      return std::make_unique<EngineBackend>(path, create);
    case Kind::kSqlite:
      return std::make_unique<SqlBackend>(Sqlite(), path, create, false);
    default:
      return std::make_unique<SqlBackend>(SqlCipher(), path, create, true);
  }
}

// For example "<folder>/filled-engine-10000". DumpProcess and OpenAnchorRead open the file by this
// path, apart from the backend that filled it.
std::string FilledPath(Kind kind, int64_t rows) {
  return TempFolder() + "/filled-" + Name(kind) + "-" + std::to_string(rows);
}

// A filled table per backend and size, built once (untimed) for lookups and scans.
Backend& Filled(Kind kind, int64_t rows) {
  // The library may call a benchmark function several times while it settles the iteration count,
  // and several benchmarks share a size, so the tables are kept for the whole process. Lookups and
  // scans leave the rows as they are, which makes the sharing possible.
  static std::map<std::pair<int, int64_t>, std::unique_ptr<Backend>> cache;
  auto& slot = cache[{static_cast<int>(kind), rows}];
  if (!slot) {
    slot = MakeBackend(kind, FilledPath(kind, rows), true);
    for (int64_t id : Ids(rows)) slot->Append(id);
  }
  return *slot;
}

// Times only the appends. Creating the table, closing it and deleting its file happen with the
// timer paused, so work that a backend leaves until closing is not counted.
void Append(benchmark::State& state, Kind kind) {
  const int64_t rows = state.range(0);
  const std::vector<int64_t> ids = Ids(rows);
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The run number gives each iteration a file of its own.
    const std::string path = TempFolder() + "/append-" + Name(kind) + "-" + std::to_string(rows) +
                             "-" + std::to_string(run++);
    auto backend = MakeBackend(kind, path, true);
    state.ResumeTiming();
    for (int64_t id : ids) backend->Append(id);
    state.PauseTiming();
    // The backend is closed before its file is removed.
    backend.reset();
    std::filesystem::remove(path);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

void Lookup(benchmark::State& state, Kind kind) {
  const int64_t rows = state.range(0);
  Backend& backend = Filled(kind, rows);
  // The fixed seed makes all backends look up the same sequence of ids.
  std::mt19937_64 rng(7);
  int64_t misses = 0;
  for (auto _ : state) {
    // Picks an id that Ids has stored: with 10,000 rows, a draw of 10,003 gives 3 * 7 + 1 = 22. A
    // miss is therefore an error and not an expected outcome.
    const int64_t id = static_cast<int64_t>(rng() % static_cast<uint64_t>(rows)) * 7 + 1;
    misses += !backend.Lookup(id);
  }
  if (misses) state.SkipWithError("an id was not found");
  state.SetItemsProcessed(state.iterations());
}

void Scan(benchmark::State& state, Kind kind) {
  const int64_t rows = state.range(0);
  Backend& backend = Filled(kind, rows);
  for (auto _ : state) benchmark::DoNotOptimize(backend.Scan());
  state.SetItemsProcessed(state.iterations() * rows);
}

void ScanRecordByRecord(benchmark::State& state) {
  const int64_t rows = state.range(0);
  // The cast holds because Filled builds an EngineBackend for Kind::kEngine.
  auto& backend = static_cast<EngineBackend&>(Filled(Kind::kEngine, rows));
  for (auto _ : state) benchmark::DoNotOptimize(backend.t.ScanRecordByRecord());
  state.SetItemsProcessed(state.iterations() * rows);
}

// The Blowfish decoding rate on the category record's 18 slots, one DecodeField
// call per slot: the anchor of a full scan of the encrypted table (rows/s =
// bytes/s divided by 463). A scan decodes a record's slots in one call, so it
// can come out slightly above it.
void BlowfishRecordDecode(benchmark::State& state) {
  // The table stays empty; it is there only to provide a file object with the password set, whose
  // DecodeField is measured.
  EngineTable table(TempFolder() + "/blowfish", true);
  // The sizes add up to 24 + 195 + 204 + 32 + 8 = 463, the number used for both buffers and for
  // the byte count. If the category fields change, all of these have to follow.
  const int32_t slotSizes[] = {8, 8, 8, 65, 65, 65, 51, 51, 51, 51, 8, 8, 8, 8, 2, 2, 2, 2};
  // Arbitrary bytes do as input, since only the speed counts. The output goes to a second buffer,
  // so each iteration decodes the same bytes.
  std::vector<uint8_t> record(463, 'x');
  std::vector<uint8_t> out(463);
  for (auto _ : state) {
    int32_t at = 0;
    for (int32_t size : slotSizes) {
      table.FileIO().DecodeField(record.data() + at, out.data() + at, true, size);
      at += size;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * 463);
  state.SetItemsProcessed(state.iterations());
}

// Opening the filled table: the record table and the index table are read and
// the index chain is walked into its list. Counters: the heap bytes the open
// table holds per row.
void Open(benchmark::State& state) {
  const int64_t rows = state.range(0);
  auto& backend = static_cast<EngineBackend&>(Filled(Kind::kEngine, rows));
  TTinyDBFileIO& io = backend.t.FileIO();
  for (auto _ : state) {
    // A second table object on the backend's open file object. It is built and destroyed inside
    // the loop, so the time covers closing as well as opening.
    TTinyTableIO table(io);
    table.SetTableName("category");
    table.Open();
    benchmark::DoNotOptimize(table.PhysicalList().Count());
  }
  {
    // The allocator's own count of bytes in use (small and large blocks).
    auto inUse = [] {
      const struct mallinfo2 info = mallinfo2();
      return static_cast<double>(info.uordblks + info.hblkhd);
    };
    const double before = inUse();
    auto table = std::make_unique<TTinyTableIO>(io);
    table->SetTableName("category");
    table->Open();
    // Read while the table is still alive, so the difference is what it holds, not what it used
    // for a moment while loading.
    state.counters["heap_bytes_per_row"] = (inUse() - before) / static_cast<double>(rows);
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

// The anchor of Open: the same record-table and index-table blocks read in file
// order with plain stream reads.
void OpenAnchorRead(benchmark::State& state) {
  const int64_t rows = state.range(0);
  auto& backend = static_cast<EngineBackend&>(Filled(Kind::kEngine, rows));
  TTinyTableIO table(backend.t.FileIO());
  table.SetTableName("category");
  // Opened once, outside the timing, to learn where the blocks lie.
  table.Open();
  std::vector<std::pair<int64_t, int32_t>> blocks;
  for (int32_t at : table.RecTabBlockOffsets())
    blocks.emplace_back(at, 4 + format::kEntriesPerBlock * format::kRecordTabEntrySize);
  for (const auto& index : table.IdxTabBlockOffsets())
    for (int32_t at : index)
      blocks.emplace_back(at, 4 + format::kEntriesPerBlock * format::kIndexTabEntrySize);
  // Pairs sort by offset first, which gives the file order.
  std::sort(blocks.begin(), blocks.end());
  std::vector<char> buffer(format::kIndexTabBlockSize + format::kRecordTabBlockSize);
  for (auto _ : state) {
    // The stream is opened anew in each iteration, so opening the file is part of the measured
    // time.
    std::ifstream in(FilledPath(Kind::kEngine, rows), std::ios::binary);
    for (const auto& [at, size] : blocks) {
      in.seekg(at);
      in.read(buffer.data(), size);
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

// Positional access into an index list of n references at random positions,
// against the anchor of the same positions read from a plain vector.
std::vector<int32_t> RandomPositions(int64_t rows) {
  // The count of 4096 is a power of two, so the loops below can wrap with a mask: (4095 + 1) &
  // 4095 = 0. The seed is fixed, so a list and its anchor are read at the same positions, each in
  // 0 to rows - 1.
  std::mt19937 rng(11);
  std::vector<int32_t> positions(4096);
  for (int32_t& p : positions) p = static_cast<int32_t>(rng() % static_cast<uint64_t>(rows));
  return positions;
}

// Entry n holds n * 8 and n, so entry 3 is {24, 3}. Neither value is negative, which
// ListAtChainedOn relies on.
std::vector<TRecordRef> Refs(int64_t rows) {
  std::vector<TRecordRef> refs(static_cast<size_t>(rows));
  for (size_t n = 0; n < refs.size(); ++n)
    refs[n] = TRecordRef{static_cast<int32_t>(n * 8), static_cast<int32_t>(n)};
  return refs;
}

void ListAt(benchmark::State& state) {
  const int64_t rows = state.range(0);
  TIndexList list;
  list.Assign(Refs(rows));
  const std::vector<int32_t> positions = RandomPositions(rows);
  size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(list.At(positions[k]));
    k = (k + 1) & (positions.size() - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

void ListAtAnchorVector(benchmark::State& state) {
  const int64_t rows = state.range(0);
  const std::vector<TRecordRef> refs = Refs(rows);
  const std::vector<int32_t> positions = RandomPositions(rows);
  size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(refs[static_cast<size_t>(positions[k])]);
    k = (k + 1) & (positions.size() - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

// The same, each position waiting for the reference read before, as in a
// binary search over the list: the time of one access, not of many at once.
template <typename List>
void ListAtChainedOn(benchmark::State& state, const List& list, int64_t rows) {
  const std::vector<int32_t> positions = RandomPositions(rows);
  size_t k = 0;
  TRecordRef last{};
  for (auto _ : state) {
    // RecIndex is never negative in these lists, so the added term is 0 and the position stays in
    // range. It still makes the index depend on the value just loaded, so the processor needs that
    // value to work out the next address.
    last = list[positions[k] + (last.RecIndex < 0 ? 1 : 0)];
    k = (k + 1) & (positions.size() - 1);
  }
  benchmark::DoNotOptimize(last);
  state.SetItemsProcessed(state.iterations());
}

void ListAtChained(benchmark::State& state) {
  TIndexList list;
  list.Assign(Refs(state.range(0)));
  ListAtChainedOn(state, list, state.range(0));
}

void ListAtChainedAnchorVector(benchmark::State& state) {
  const std::vector<TRecordRef> refs = Refs(state.range(0));
  ListAtChainedOn(state, refs, state.range(0));
}

// 20,000 inserts at random positions into a list of n references, loaded in
// one go (assigned) or grown by appends (the anchor): what the loaded list's
// fill costs the edits that follow. Counter: heap bytes per reference after.
void ListInsertAfterLoad(benchmark::State& state, bool assigned) {
  const int64_t rows = state.range(0);
  const std::vector<TRecordRef> refs = Refs(rows);
  const std::vector<int32_t> positions = RandomPositions(rows);
  double heapPerRef = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Held by pointer so that the list can be freed at a chosen point below, where the heap is
    // measured.
    auto list = std::make_unique<TIndexList>();
    if (assigned) {
      list->Assign(refs);
    } else {
      for (const TRecordRef& ref : refs) list->PushBack(ref);
    }
    state.ResumeTiming();
    // The 4096 positions are used almost five times over, and k / 4096 shifts them by one more on
    // each round. For k = 5000 that is position 904 plus 1. The list grows by one with each
    // insert, so the shifted position stays within it.
    for (int32_t k = 0; k < 20000; ++k)
      list->Insert(positions[static_cast<size_t>(k) & 4095] + k / 4096, TRecordRef{-1, -1});
    state.PauseTiming();
    // The list's size is taken as the drop in heap use when it is freed, so other live allocations
    // cancel out. It is divided by the original rows plus the 20,000 inserted.
    const double before = static_cast<double>(mallinfo2().uordblks + mallinfo2().hblkhd);
    list.reset();
    const double after = static_cast<double>(mallinfo2().uordblks + mallinfo2().hblkhd);
    heapPerRef = (before - after) / static_cast<double>(rows + 20000);
    state.ResumeTiming();
  }
  state.counters["heap_bytes_per_ref"] = heapPerRef;
  state.SetItemsProcessed(state.iterations() * 20000);
}

// Whole processes side by side: moviro-db dumping the encrypted table as text,
// and the sqlite3 shell printing the same rows of the plain SQLite file (each
// row's number and all columns, tab-separated), both into /dev/null.
void DumpProcess(benchmark::State& state, Kind kind) {
  const int64_t rows = state.range(0);
  // Called only to make sure the file exists; filling is not timed.
  Filled(kind, rows);
  const std::string path = FilledPath(kind, rows);
  // SQLCipher files are not handled: the branch for all kinds but the engine passes no key, and
  // main registers this benchmark for the engine and plain SQLite only. The '\t' becomes a real
  // tab inside the quotes.
  const std::string command = kind == Kind::kEngine
                                  ? std::string(MOVIRO_DB_PROGRAM) + " dump '" + path +
                                        "' category --password " + kPassword + " >/dev/null"
                                  : std::string(MOVIRO_SQLITE_SHELL) + " -batch -separator '\t' '" +
                                        path + "' 'SELECT rowid, * FROM category' >/dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("the dump failed");
  state.SetItemsProcessed(state.iterations() * rows);
}

}  // namespace

int main(int argc, char** argv) {
  // Declared first so that it is destroyed last among main's locals, after the benchmarks have
  // run.
  FolderCleanup cleanup;
  const platform::Services services = platform::PosixServices(platform::IdleTimers());
  // Done before any benchmark opens an engine table. Only the address is handed over, so services
  // has to stay in place while they run.
  engine::Sessions().SetServices(&services);
  std::vector<int64_t> sizes = {10000, 100000};
  // Only the exact value "1" adds the large size.
  if (const char* large = std::getenv("MOVIRO_BENCH_LARGE"); large && std::string(large) == "1")
    sizes.push_back(1000000);
  benchmark::RegisterBenchmark("BlowfishRecordDecode", BlowfishRecordDecode);
  // By size, then by backend: the rows compared with one another run close
  // together in time, which keeps their ratios steady on a shared machine.
  for (int64_t n : sizes) {
    for (Kind kind : {Kind::kEngine, Kind::kSqlite, Kind::kSqlCipher}) {
      // One iteration already appends n rows, so it is fixed at 1. Real time is reported because
      // waiting on the file is part of the cost and CPU time would leave it out.
      benchmark::RegisterBenchmark((std::string("Append/") + Name(kind)).c_str(), Append, kind)
          ->Arg(n)
          ->Iterations(1)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
      benchmark::RegisterBenchmark((std::string("Lookup/") + Name(kind)).c_str(), Lookup, kind)
          ->Arg(n)
          ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark((std::string("Scan/") + Name(kind)).c_str(), Scan, kind)
          ->Arg(n)
          ->Unit(benchmark::kMillisecond);
      if (kind == Kind::kEngine)
        benchmark::RegisterBenchmark("ScanRecordByRecord/engine", ScanRecordByRecord)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond);
      // The 10,000-row size is left out for opening, and likewise for the dumps below.
      if (kind == Kind::kEngine && n >= 100000) {
        benchmark::RegisterBenchmark("Open/engine", Open)->Arg(n)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("OpenAnchorRead/blocks", OpenAnchorRead)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond);
      }
      // Real time matters here because the work is done in a child process, whose CPU time is not
      // this process's own.
      if (kind != Kind::kSqlCipher && n >= 100000)
        benchmark::RegisterBenchmark(
            (std::string("DumpProcess/") + (kind == Kind::kEngine ? "moviro-db" : "sqlite3-shell"))
                .c_str(),
            DumpProcess, kind)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
  }
  // The list benchmarks need no backend, so they run once per size.
  for (int64_t n : sizes) {
    benchmark::RegisterBenchmark("ListAt/assigned", ListAt)->Arg(n);
    benchmark::RegisterBenchmark("ListAtAnchor/vector", ListAtAnchorVector)->Arg(n);
    benchmark::RegisterBenchmark("ListAtChained/assigned", ListAtChained)->Arg(n);
    benchmark::RegisterBenchmark("ListAtChainedAnchor/vector", ListAtChainedAnchorVector)->Arg(n);
    benchmark::RegisterBenchmark("ListInsertAfterLoad/assigned", ListInsertAfterLoad, true)
        ->Arg(n)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ListInsertAfterLoad/appended", ListInsertAfterLoad, false)
        ->Arg(n)
        ->Unit(benchmark::kMillisecond);
  }
  // Initialize takes the library's own flags, such as the filter, from the command line.
  // Benchmarks must be registered before RunSpecifiedBenchmarks to be considered.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
