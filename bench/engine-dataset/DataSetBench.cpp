// The table dataset beside the table layer under it, on a table shaped like
// the collection database's "category" table (18 fields, Blowfish, index
// "ById"), at 10,000 and 100,000 records: a full walk reading every field as
// text against the layer's own full scan (which reads every field but turns
// none into text; DataSetCursor walks without reading the fields), FindKey
// against the layer's indexed lookup, and Insert + Post against
// AppendRecordData. Compare the pairs as ratios within one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/FieldBuffers.h"
#include "engine/RecordImage.h"
#include "engine/TinyDBFileIO.h"
#include "engine/TinyDatabase.h"
#include "engine/TinySession.h"
#include "engine/TinyTable.h"
#include "engine/TinyTableIO.h"
#include "platform/posix/PosixServices.h"

namespace {

using namespace engine;

// Used both to create the database and to open it, through CheckPassword in the layer and
// SetPassword in the dataset, so all of them must agree.
constexpr char kPassword[] = "wkp";

std::string Folder() {
  // Runs once, on the first call; the two random numbers keep runs at the same time out of each
  // other's folder.
  static const std::string folder = [] {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() /
               ("moviro-dataset-bench-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir.string();
  }();
  return folder;
}

struct Cleanup {
  ~Cleanup() {
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
  }
} cleanup;

// The engine's services for this program.
struct EngineServices {
  // Runs during static initialization, before main starts any benchmark. The services member is
  // already built when the constructor body takes its address.
  EngineServices() { Sessions().SetServices(&services); }
  platform::Services services = platform::PosixServices(platform::IdleTimers());
} engineServices;

// The order matters: Layer::Fill addresses fields by their position here, 0 for id, 1 for
// parent_id, 3 for name, 4 for path and 14 for ext_bool_1. A name moved in this list would send
// those bytes to another field.
const std::vector<std::string>& FieldNames() {
  static const std::vector<std::string> names = {
      "id",        "parent_id", "level",      "name",       "path",       "comment",
      "ext_str_1", "ext_str_2", "ext_str_3",  "ext_str_4",  "ext_int_1",  "ext_int_2",
      "ext_int_3", "ext_int_4", "ext_bool_1", "ext_bool_2", "ext_bool_3", "ext_bool_4"};
  return names;
}

std::vector<TFieldItem> Fields() {
  std::vector<TFieldItem> f;
  for (const std::string& n : FieldNames()) {
    // The type follows from the name, where rfind(prefix, 0) == 0 means "starts with". So
    // ext_str_2 becomes a string of 50, path a string of 64, ext_bool_1 a boolean, and ext_int_1
    // falls through to a large integer with size 0.
    const bool text = n == "name" || n == "path" || n == "comment" || n.rfind("ext_str", 0) == 0;
    const bool flag = n.rfind("ext_bool", 0) == 0;
    f.push_back(NewFieldItem(n,
                             text   ? ftString
                             : flag ? ftBoolean
                                    : ftLargeint,
                             text ? (n.rfind("ext_str", 0) == 0 ? 50 : 64) : 0));
  }
  return f;
}

// Maps row number to id with gaps of seven: 0 gives 1, 1 gives 8, and 9999 gives 69994. Row
// numbers from 0 to rows - 1 therefore always name an existing record.
int64_t IdOf(int64_t i) {
  return i * 7 + 1;
}

// The table layer's own handle on the file.
struct Layer {
  // The steps depend on each other: the file is opened, then unlocked with the password, then the
  // table is opened, and the record image is built from the open table.
  explicit Layer(const std::string& path) : io(&link, platform::PosixFileSystem()), table(io) {
    io.Open(path, mtDisk, false, false);
    io.CheckPassword(kPassword);
    table.SetTableName("category");
    table.Open();
    image = std::make_unique<TRecordImage>(table);
  }
  void Fill(int64_t id) {
    // The copies below write only the bytes of each text, so without a reset the tail of a longer
    // earlier text could stay behind a shorter one.
    image->Reset();
    std::memcpy(image->Slot(0).data(), &id, 8);
    const int64_t parent = id / 10;
    std::memcpy(image->Slot(1).data(), &parent, 8);
    // For id 71 this gives parent 7, name "category 71" and path "/root/branch/71/category 71".
    // Even a 19-digit id makes a name of 28 and a path of 44 characters, within the 64 of both
    // fields.
    const std::string name = "category " + std::to_string(id);
    const std::string path = "/root/branch/" + std::to_string(id % 97) + "/" + name;
    std::memcpy(image->Slot(3).data(), name.data(), name.size());
    std::memcpy(image->Slot(4).data(), path.data(), path.size());
    // The boolean slot is filled with a two-byte 1, not with a one-byte bool.
    const uint16_t yes = 1;
    std::memcpy(image->Slot(14).data(), &yes, 2);
  }
  // Declared before io, which is given its address, and so destroyed after it; table and image
  // likewise go before the io they work on.
  TTinyDatabaseLink link;
  TTinyDBFileIO io;
  TTinyTableIO table;
  std::unique_ptr<TRecordImage> image;
};

// A database file with rows records in random id order, made once per size;
// each caller gets its own copy.
std::string TableFile(int64_t rows, const std::string& copyName) {
  // The base file of each size is filled once and then only copied. The append benchmarks change
  // their copy, so the others still start from the same rows.
  static std::map<int64_t, std::string> made;
  auto it = made.find(rows);
  if (it == made.end()) {
    const std::string path = Folder() + "/base-" + std::to_string(rows) + ".dat";
    {
      TTinyDBFileIO maker(nullptr, platform::PosixFileSystem());
      maker.CreateDatabase(path, false, 0, "ZLIB", true, "Blowfish", kPassword, false);
      TTinyDBFileIO io(nullptr, platform::PosixFileSystem());
      io.Open(path, mtDisk, false, false);
      io.CheckPassword(kPassword);
      io.CreateTable("category", Fields());
      io.CreateIndex("category", "ById", 0, {"id"});
    }
    // The handles that created the file, the table and the index are gone with the block above
    // before this one opens the file.
    Layer layer(path);
    std::vector<int64_t> order(static_cast<size_t>(rows));
    for (int64_t i = 0; i < rows; ++i) order[static_cast<size_t>(i)] = IdOf(i);
    // The fixed seed gives the same order in every run, and ids out of order make the index take
    // new keys at places other than its end.
    std::shuffle(order.begin(), order.end(), std::mt19937_64(42));
    for (int64_t id : order) {
      layer.Fill(id);
      layer.table.AppendRecordData(layer.image->Buffers(), false);
    }
    // Entered only after the last record is in, so a base file found in the map is complete.
    it = made.emplace(rows, path).first;
  }
  const std::string copy = Folder() + "/" + copyName + "-" + std::to_string(rows) + ".dat";
  // The layer that filled the base file has been destroyed by now. Overwriting gives a benchmark
  // called again by the library a fresh table, not the one it has already grown.
  std::filesystem::copy_file(it->second, copy, std::filesystem::copy_options::overwrite_existing);
  return copy;
}

void OpenTable(TTinyTable& t, const std::string& path, const std::string& index) {
  t.SetDatabaseName(path);
  t.SetTableName("category");
  t.SetIndexName(index);
  t.SetPassword(kPassword);
  t.Open();
}

// --- full walk

void LayerScan(benchmark::State& state) {
  Layer layer(TableFile(state.range(0), "layer-scan"));
  const TIndexList& list = layer.table.PhysicalList();
  for (auto _ : state) {
    int64_t sum = 0;
    // The layer reads each record into the image's buffers before the callback looks at them;
    // adding up the first byte of each name gives the loop a result to keep.
    layer.table.ReadRecordsData(layer.image->Buffers(), list, 0, list.Count(), [&](int32_t) {
      sum += layer.image->Slot(3)[0];
      return true;
    });
    benchmark::DoNotOptimize(sum);
  }
  // Counting records and not passes makes the rates of the two table sizes comparable.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void DataSetWalk(benchmark::State& state) {
  TTinyTable t(nullptr);
  OpenTable(t, TableFile(state.range(0), "walk"), "");
  for (auto _ : state) {
    size_t total = 0;
    // Each field is looked up by name for each record, so 10,000 records cost 180,000 lookups and
    // text conversions in one pass.
    for (t.First(); !t.Eof(); t.Next())
      for (const std::string& name : FieldNames()) total += t.FieldByName(name).AsString().size();
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The walk's cursor alone: every record is still read and deciphered into the
// record buffer, as the layer scan does, but no field is looked up or turned
// into text (which the layer scan does not do either).
void DataSetCursor(benchmark::State& state) {
  TTinyTable t(nullptr);
  OpenTable(t, TableFile(state.range(0), "cursor"), "");
  for (auto _ : state) {
    int64_t count = 0;
    for (t.First(); !t.Eof(); t.Next()) ++count;
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// --- key search

void LayerLookup(benchmark::State& state) {
  const int64_t rows = state.range(0);
  Layer layer(TableFile(rows, "layer-lookup"));
  // DataSetFindKey uses the same seed and the same formula, so both benchmarks search for the same
  // ids in the same order.
  std::mt19937_64 rng(7);
  const TIndexList& list = layer.table.ListOfIndex(0);
  for (auto _ : state) {
    const int64_t id = IdOf(static_cast<int64_t>(rng() % static_cast<uint64_t>(rows)));
    // The search takes its key from the record buffers, and ReadRecordData below fills those same
    // buffers, so the key has to be written again in each pass.
    std::memcpy(layer.image->Slot(0).data(), &id, 8);
    int32_t found;
    const int32_t pos =
        layer.table.SearchIndexBound(layer.image->Buffers(), list, false, 1, found, true, 0);
    if (found != kSearchFound) state.SkipWithError("id not found");
    layer.table.ReadRecordData(layer.image->Buffers(), list, pos);
  }
  state.SetItemsProcessed(state.iterations());
}

void DataSetFindKey(benchmark::State& state) {
  const int64_t rows = state.range(0);
  TTinyTable t(nullptr);
  OpenTable(t, TableFile(rows, "findkey"), "ById");
  std::mt19937_64 rng(7);
  for (auto _ : state) {
    const int64_t id = IdOf(static_cast<int64_t>(rng() % static_cast<uint64_t>(rows)));
    if (!t.FindKey("ById", {id})) state.SkipWithError("id not found");
  }
  state.SetItemsProcessed(state.iterations());
}

// --- appends

void LayerAppend(benchmark::State& state) {
  Layer layer(TableFile(state.range(0), "layer-append"));
  // The first new id is seven above the largest in the file, 70001 for 10,000 rows, and each pass
  // adds one. No id repeats, and every new key belongs at the end of the index. The table grows
  // during the loop, so the argument is only its starting size.
  int64_t id = IdOf(state.range(0));
  for (auto _ : state) {
    layer.Fill(id++);
    layer.table.AppendRecordData(layer.image->Buffers(), false);
  }
  state.SetItemsProcessed(state.iterations());
}

void DataSetInsertPost(benchmark::State& state) {
  TTinyTable t(nullptr);
  OpenTable(t, TableFile(state.range(0), "insert"), "ById");
  int64_t id = IdOf(state.range(0));
  for (auto _ : state) {
    // Sets the same five fields to the same values as Layer::Fill, so the two append benchmarks
    // store equal records.
    const std::string name = "category " + std::to_string(id);
    const std::string path = "/root/branch/" + std::to_string(id % 97) + "/" + name;
    t.Insert();
    t.FieldByName("id").SetAsLargeInt(id);
    t.FieldByName("parent_id").SetAsLargeInt(id / 10);
    t.FieldByName("name").SetAsString(name);
    t.FieldByName("path").SetAsString(path);
    t.FieldByName("ext_bool_1").SetAsBoolean(true);
    t.Post();
    ++id;
  }
  state.SetItemsProcessed(state.iterations());
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(LayerScan)->Apply(Sizes);
BENCHMARK(DataSetWalk)->Apply(Sizes);
BENCHMARK(DataSetCursor)->Apply(Sizes);
BENCHMARK(LayerLookup)->Apply(Sizes);
BENCHMARK(DataSetFindKey)->Apply(Sizes);
BENCHMARK(LayerAppend)->Apply(Sizes);
BENCHMARK(DataSetInsertPost)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
