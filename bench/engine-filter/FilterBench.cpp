// Filter expressions and Locate on a table shaped like the collection
// database's "category" table (18 fields, Blowfish, index on "id") at 100,000
// records, each beside its anchor in the same run: the filtered walk beside the
// unfiltered walk of the same records and beside SQLite evaluating the same
// WHERE on the same rows; Parse of a 200-character filter; Locate with and
// without a matching index beside the table layer's indexed lookup and full scan.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine-table/CategoryShape.h"
#include "engine/FilterParser.h"
#include "engine/TinyDBFileIO.h"
#include "engine/TinyDatabase.h"
#include "engine/TinySession.h"
#include "engine/TinyTable.h"
#include "engine/TinyTableIO.h"
#include "platform/doubles/FixedLocale.h"
#include "platform/doubles/ManualClock.h"
#include "platform/posix/PosixServices.h"

namespace {

using namespace engine;

constexpr char kPassword[] = "wkp";
constexpr int64_t kRecords = 100000;
// BM_SqliteWhere spells out the same condition in its own SQL, so a change here has to be made
// there too.
constexpr char kFilter[] = "[level] = 3 AND UPPER([name]) LIKE 'A%'";

std::string Folder() {
  static const std::string folder = [] {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() /
               ("moviro-filter-bench-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir.string();
  }();
  return folder;
}

// Five of the twelve words begin with A in either case, and one level in five is 3. Ids step by 7,
// which shares no factor with 60, so any 60 rows in a row by id hold 5 matches; the whole table
// has 8333.
const char* const kWords[] = {"Alpha", "beta",   "Apple", "delta", "Echo",  "avenue",
                              "Gamma", "anchor", "Hotel", "India", "Arrow", "kilo"};

// The name, level and ext_int_1 of record id.
std::string NameOf(int64_t id) {
  // Id 43 gives 43 % 12 = 7 and so "anchor 43", and its level is 43 % 5 = 3, which makes it a
  // record that kFilter accepts.
  return std::string(kWords[id % 12]) + " " + std::to_string(id);
}
int64_t LevelOf(int64_t id) {
  return id % 5;
}

struct QuietLink : TTinyDatabaseLink {};

// The table file, made once, with the table layer open on it; the record is
// laid out in one buffer as a dataset lays it out.
class Fixture : private TFilterDataset {
 public:
  // The first benchmark that asks builds both databases, before its timed loop. Later ones share
  // the same record buffer and parser, so each must set up what it relies on.
  static Fixture& Get() {
    static Fixture f;
    return f;
  }

  std::string path = Folder() + "/filter.dat";
  std::string sqlitePath = Folder() + "/filter.sqlite";
  std::unique_ptr<TTinyDBFileIO> io;
  std::unique_ptr<TTinyTableIO> table;
  // The field buffers hold raw addresses into this vector, so it must not be resized once the
  // constructor has registered them.
  std::vector<uint8_t> record;
  std::vector<int32_t> offsets;
  TFieldBuffers buffers;
  platform::FixedLocale locale;
  platform::ManualClock clock;
  // Declared after the locale and the clock it is given, and so destroyed before them.
  std::unique_ptr<TFilterParser> parser;

  int32_t Offset(int32_t f) const { return offsets[static_cast<size_t>(f)]; }

 private:
  // The order is fixed by what each step needs: create the file, open and unlock it, make the
  // table and index, lay out the record, fill both databases, and build the parser last.
  Fixture() {
    {
      TTinyDBFileIO maker(nullptr, platform::PosixFileSystem());
      maker.CreateDatabase(path, false, 0, "ZLIB", true, "Blowfish", kPassword, true);
    }
    QuietLink* link = new QuietLink;  // lives for the process, as the file object does
    io = std::make_unique<TTinyDBFileIO>(link, platform::PosixFileSystem());
    io->Open(path, mtDisk, false, false);
    io->CheckPassword(kPassword);
    io->CreateTable("category", bench::CategoryFields());
    io->CreateIndex("category", "ById", 0, {"id"});
    table = std::make_unique<TTinyTableIO>(*io);
    table->SetTableName("category");
    table->Open();
    // Adds up the slot sizes so that each field starts where the one before it ends: id at 0,
    // parent_id at 8, level at 16, name at 24. The total must be known before the record is sized,
    // so the addresses are handed out in a second loop.
    int32_t size = 0;
    for (int32_t f = 0; f < table->FieldDefs().Count(); ++f) {
      const TTinyFieldDef& def = table->FieldDefs().Items(f);
      offsets.push_back(size);
      size += format::FieldSlotSize(def.FieldType, def.FieldSize);
    }
    record.assign(static_cast<size_t>(size), 0);
    for (int32_t f = 0; f < table->FieldDefs().Count(); ++f) {
      const TTinyFieldDef& def = table->FieldDefs().Items(f);
      buffers.Add(record.data() + Offset(f), def.FieldType,
                  format::FieldSlotSize(def.FieldType, def.FieldSize));
    }

    sqlite3* db = nullptr;
    sqlite3_open(sqlitePath.c_str(), &db);
    // The script ends with BEGIN, so all inserts form one transaction until the COMMIT below;
    // without it SQLite would commit each row by itself.
    sqlite3_exec(db,
                 "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; "
                 "CREATE TABLE category (id INTEGER, parent_id INTEGER, level INTEGER, name TEXT, "
                 "path TEXT, comment TEXT, ext_str_1 TEXT, ext_str_2 TEXT, ext_str_3 TEXT, "
                 "ext_str_4 TEXT, ext_int_1 INTEGER, ext_int_2 INTEGER, ext_int_3 INTEGER, "
                 "ext_int_4 INTEGER, ext_bool_1 INTEGER, ext_bool_2 INTEGER, ext_bool_3 INTEGER, "
                 "ext_bool_4 INTEGER); CREATE INDEX ById ON category(id); BEGIN",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    // The first seven parameters are id to ext_str_1 and the eighth is ext_int_1. The constants
    // fill the other columns, with 1 for ext_bool_1 as in the engine's record.
    sqlite3_prepare_v2(db, "INSERT INTO category VALUES (?,?,?,?,?,?,?,'','','',?,0,0,0,1,0,0,0)",
                       -1, &insert, nullptr);
    std::vector<int64_t> ids(static_cast<size_t>(kRecords));
    // Ids run 1, 8, 15 up to 699994. The lookup benchmarks compute their keys from this rule.
    for (int64_t i = 0; i < kRecords; ++i) ids[static_cast<size_t>(i)] = i * 7 + 1;
    std::shuffle(ids.begin(), ids.end(), std::mt19937_64(42));
    for (int64_t id : ids) {
      const std::string name = NameOf(id);
      // This local path is the record's and hides the fixture's member of the same name, which is
      // the database file.
      const std::string path = "/root/branch/" + std::to_string(id % 97) + "/" + name;
      const std::string comment = "collected movies of group " + std::to_string(id % 13);
      const std::string extra = "extra " + std::to_string(id);
      // Clears what the previous record left, as Text copies no terminator and a shorter name
      // would keep the end of a longer one. It fills in place, which keeps the registered
      // addresses valid.
      std::fill(record.begin(), record.end(), 0);
      Put(0, id);
      Put(1, id / 10);
      Put(2, LevelOf(id));
      Text(3, name);
      Text(4, path);
      Text(5, comment);
      Text(6, extra);
      Put(10, id * 3);
      const uint16_t yes = 1;
      std::memcpy(record.data() + Offset(14), &yes, 2);
      table->AppendRecordData(buffers, false);

      const int64_t ints[] = {id, id / 10, LevelOf(id)};
      for (int i = 0; i < 3; ++i) sqlite3_bind_int64(insert, i + 1, ints[i]);
      const std::string* texts[] = {&name, &path, &comment, &extra};
      // Binds parameters 4 to 7. SQLITE_TRANSIENT makes SQLite take its own copy of each text.
      for (int i = 0; i < 4; ++i)
        sqlite3_bind_text(insert, 4 + i, texts[i]->c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(insert, 8, id * 3);
      sqlite3_step(insert);
      // A statement must be reset before it can be bound and run again for the next row.
      sqlite3_reset(insert);
    }
    // Finalized before the close, since sqlite3_close refuses a connection that still has
    // statements.
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // The base is private, so the fixture can be handed over as a TFilterDataset only from inside
    // the class.
    parser = std::make_unique<TFilterParser>(static_cast<TFilterDataset&>(*this), locale, clock);
  }

  void Put(int32_t f, int64_t v) { std::memcpy(record.data() + Offset(f), &v, 8); }
  void Text(int32_t f, const std::string& s) {
    std::memcpy(record.data() + Offset(f), s.data(), s.size());
  }

  // Turns a field name in a filter into its index, type and slot size; the index is what
  // FilterFieldOffset takes.
  TFilterField FilterField(std::string_view name) override {
    const int32_t f = table->FieldDefs().IndexOf(std::string(name));
    const TTinyFieldDef& def = table->FieldDefs().Items(f);
    return {f, static_cast<TFieldType>(def.FieldType),
            format::FieldSlotSize(def.FieldType, def.FieldSize)};
  }
  int32_t FilterFieldOffset(int32_t f) override { return Offset(f); }
  // Gives the live buffer and not a copy, so Evaluate works on whichever record the table layer
  // read last.
  const uint8_t* FilterRecordBuffer() override { return record.data(); }
  // The category table has no blob fields, so there is no text to give.
  void FilterBlobText(int32_t, std::string& text) override { text.clear(); }
};

// ---- the walk, unfiltered and filtered ----

void BM_WalkUnfiltered(benchmark::State& state) {
  Fixture& fx = Fixture::Get();
  for (auto _ : state) {
    int64_t hits = 0;
    const TIndexList& list = fx.table->PhysicalList();
    // Reads the level and compares it even without a filter, so that each record read has a use.
    fx.table->ReadRecordsData(fx.buffers, list, 0, list.Count(), [&](int32_t) {
      int64_t level;
      std::memcpy(&level, fx.record.data() + fx.Offset(2), 8);
      hits += level == 3;
      return true;
    });
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_WalkUnfiltered)->Unit(benchmark::kMillisecond);

void BM_WalkFiltered(benchmark::State& state) {
  Fixture& fx = Fixture::Get();
  // Parsed once, outside the loop. The parser is shared, so this replaces the filter an earlier
  // benchmark left in it.
  fx.parser->Parse(kFilter);
  int64_t hits = 0;
  for (auto _ : state) {
    // Reset in each pass, so the counter reports the matches of one walk, 8333, and can be held
    // against the SQLite count.
    hits = 0;
    const TIndexList& list = fx.table->PhysicalList();
    fx.table->ReadRecordsData(fx.buffers, list, 0, list.Count(), [&](int32_t) {
      hits += fx.parser->Evaluate(0);
      return true;
    });
    benchmark::DoNotOptimize(hits);
  }
  state.counters["accepted"] = static_cast<double>(hits);
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_WalkFiltered)->Unit(benchmark::kMillisecond);

// The expression alone on one record, for the share it takes of a walk.
void BM_EvaluateOnly(benchmark::State& state) {
  Fixture& fx = Fixture::Get();
  fx.parser->Parse(kFilter);
  // Writes 3 as a little-endian 64-bit level into whatever record the buffer holds, so the first
  // half of the filter is true and the result hangs on the name.
  std::memcpy(fx.record.data() + fx.Offset(2), "\3\0\0\0\0\0\0\0", 8);
  for (auto _ : state) benchmark::DoNotOptimize(fx.parser->Evaluate(0));
}
BENCHMARK(BM_EvaluateOnly);

void BM_SqliteWhere(benchmark::State& state) {
  Fixture& fx = Fixture::Get();
  sqlite3* db = nullptr;
  sqlite3_open_v2(fx.sqlitePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  // SQLite's LIKE ignores the case of ASCII letters by default; with this setting upper() has a
  // real part in the result, as UPPER has in kFilter.
  sqlite3_exec(db, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT * FROM category WHERE level = 3 AND upper(name) LIKE 'A%'", -1,
                     &stmt, nullptr);
  int64_t hits = 0;
  for (auto _ : state) {
    // The while loop below counts rows: every id is at least 1, so the comparison adds one for
    // each row returned.
    hits = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) hits += sqlite3_column_int64(stmt, 0) != 0;
    // Rewinds the statement so that the next pass runs the whole query again.
    sqlite3_reset(stmt);
    benchmark::DoNotOptimize(hits);
  }
  state.counters["accepted"] = static_cast<double>(hits);
  state.SetItemsProcessed(state.iterations() * kRecords);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}
BENCHMARK(BM_SqliteWhere)->Unit(benchmark::kMillisecond);

// ---- parsing ----

void BM_Parse200(benchmark::State& state) {
  Fixture& fx = Fixture::Get();
  const std::string text =
      "([level] >= 1 AND [level] <= 3 OR [parent_id] IN (1, 2, 3, 5, 8, 13)) AND "
      "UPPER(TRIM([name])) LIKE 'A%' AND NOT [ext_bool_2] = True AND [ext_int_1] * 2 - "
      "[id] > 100 AND SUBSTRING([path], 1, 5) = '/root'";
  state.counters["chars"] = static_cast<double>(text.size());
  for (auto _ : state) fx.parser->Parse(text);
}
BENCHMARK(BM_Parse200)->Unit(benchmark::kMicrosecond);

// ---- Locate and its anchors ----

TTinyTable& DataSet() {
  // Made once, on the first call, and not deleted. Fixture::Get comes first because it creates and
  // fills the file that this second handle opens.
  static TTinyTable* t = [] {
    Fixture& fx = Fixture::Get();
    auto* table = new TTinyTable(nullptr);
    table->SetDatabaseName(fx.path);
    table->SetTableName("category");
    table->SetIndexName("ById");
    table->SetPassword(kPassword);
    table->Open();
    return table;
  }();
  return *t;
}

void BM_TableIndexedLookup(benchmark::State& state) {
  Fixture& fx = Fixture::Get();
  int64_t id = 1;
  for (auto _ : state) {
    // The step of 55433 and the modulus of 700000 are both multiples of 7, so from 1 the id goes
    // to 55434 and keeps remainder 1, which makes every key an existing id. Since 7919 shares no
    // factor with 100,000, all ids are visited before one repeats.
    id = (id + 7 * 7919) % (7 * kRecords);
    const int64_t key = id - id % 7 + 1;
    // The key has to be written in each pass, because reading the record found fills the same
    // buffer.
    std::memcpy(fx.record.data() + fx.Offset(0), &key, 8);
    int32_t result;
    const int32_t pos =
        fx.table->SearchIndexExact(fx.buffers, fx.table->ListOfIndex(0), false, 0, result, 0);
    fx.table->ReadRecordData(fx.buffers, fx.table->ListOfIndex(0), pos);
  }
}
BENCHMARK(BM_TableIndexedLookup)->Unit(benchmark::kMicrosecond);

void BM_LocateWithIndex(benchmark::State& state) {
  TTinyTable& t = DataSet();
  int64_t id = 1;
  for (auto _ : state) {
    // The same sequence of ids as in BM_TableIndexedLookup, so the two times compare like with
    // like.
    id = (id + 7 * 7919) % (7 * kRecords);
    benchmark::DoNotOptimize(t.Locate("id", framework::TVariant{id - id % 7 + 1}, 0));
  }
}
BENCHMARK(BM_LocateWithIndex)->Unit(benchmark::kMicrosecond);

void BM_TableFullScan(benchmark::State& state) {
  Fixture& fx = Fixture::Get();
  for (auto _ : state) {
    const TIndexList& list = fx.table->PhysicalList();
    int64_t sum = 0;
    fx.table->ReadRecordsData(fx.buffers, list, 0, list.Count(), [&](int32_t) {
      // Takes a single byte of ext_int_1, enough to use each record while reading and deciphering
      // make up the cost.
      sum += fx.record[static_cast<size_t>(fx.Offset(10))];
      return true;
    });
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_TableFullScan)->Unit(benchmark::kMillisecond);

// ext_int_1 has no index: Locate compares it record by record, read from the file.
void BM_LocateWithoutIndex(benchmark::State& state) {
  // ext_int_1 holds id * 3 and so is at least 3. The value -1 matches no record, and each Locate
  // has to go through all 100,000.
  TTinyTable& t = DataSet();
  for (auto _ : state) {
    // id 7 * 99999 + 1 is the last id: its record is found at the end of the scan on average
    benchmark::DoNotOptimize(t.Locate("ext_int_1", framework::TVariant{int64_t{-1}}, 0));
  }
}
BENCHMARK(BM_LocateWithoutIndex)->Unit(benchmark::kMillisecond);

struct FolderCleanup {
  ~FolderCleanup() {
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // A local of main, so the folder is removed when main returns, also on the early return, while
  // the static string inside Folder still exists.
  FolderCleanup cleanup;
  // Every part of the engine, the fixture's table writes included, works on these services.
  static const platform::Services services = platform::PosixServices(platform::IdleTimers());
  // Must come before the benchmarks run, as the first of them builds the fixture. The services
  // object is static and made before the fixture, so it is also destroyed after it.
  Sessions().SetServices(&services);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
