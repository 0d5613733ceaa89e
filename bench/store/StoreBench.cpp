// Module load with the collection store (an existing moviro.dat, and none, so that it is
// created) against today's start-up without it (the anchor: the services, the event logger and
// the module state); listing and reopening a category table of 10,000 rows against the bare
// dataset walk over the same rows (the anchor).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <filesystem>
#include <random>

#include "automation/IdleListFlashServices.h"
#include "automation/ModuleRuntime.h"
#include "automation/QtModuleToolkit.h"
#include "companion/CompanionLink.h"
#include "engine/TinySession.h"
#include "engine/TinyTable.h"
#include "platform/doubles/TestServices.h"
#include "platform/posix/PosixServices.h"
#include "store/AppDao.h"
#include "store/CategoryDelegate.h"
#include "store/EventLogger.h"
#include "window/EventNotifier.h"

namespace {

namespace fs = std::filesystem;

fs::path TempFolder(const char* stem) {
  std::random_device random;
  // The random number keeps runs from sharing a folder. Nothing here removes it: whoever asks for
  // the folder must delete it.
  const fs::path dir = fs::temp_directory_path() / (std::string(stem) + std::to_string(random()));
  fs::create_directories(dir);
  return dir;
}

// The test doubles, but the database on disk in folder.
struct DiskServices {
  explicit DiskServices(const fs::path& folder)
      : services{platform::PosixFileSystem(), doubles.Registry,   doubles.Messages, doubles.Events,
                 doubles.Processes,           *doubles.Collation, doubles.Clock,    doubles.Timers,
                 doubles.Get().Modules,       doubles.Locale} {
    // The install path in the registry double leads the module to this folder; the benchmarks rely
    // on moviro.dat appearing there. The slash is added because path::string() gives none at the
    // end.
    doubles.Registry.WriteString(companion::kInstallPathRoot, companion::kInstallPathKey,
                                 companion::kInstallPathValue, folder.string() + "/");
  }
  // Must stay above services, whose initialiser reads from it; the other way round it would read
  // members not yet constructed.
  platform::TestServices doubles;
  platform::Services services;
};

automation::ModuleRuntimeSettings Settings(const platform::Services& services) {
  automation::ModuleRuntimeSettings s;
  // Only the address is kept, so the services must outlive a runtime made from these settings. The
  // benchmarks ensure it by declaring disk first.
  s.Platform = &services;
  s.DatabasePassword = "wkp";
  return s;
}

void BM_LoadWithoutStore(benchmark::State& state) {
  for (auto _ : state) {
    auto services = std::make_unique<automation::IdleListFlashServices>(false);
    auto logger = std::make_unique<store::TEventLogger>(std::make_unique<window::EventNotifier>());
    // Takes services by reference, so it is declared after them and destroyed before them.
    // Destruction falls inside the pass and counts.
    auto module =
        std::make_unique<automation::ListFlashModule>(*services, platform::UserCollation());
    benchmark::DoNotOptimize(module.get());
  }
}
BENCHMARK(BM_LoadWithoutStore);

void BM_LoadWithExistingDatabase(benchmark::State& state) {
  const fs::path dir = TempFolder("moviro-bench-load-");
  DiskServices disk(dir);
  {
    // An untimed first load creates the database. The scope ends the runtime before the loop
    // starts, so the timed passes find a finished file that no other runtime is using.
    automation::ModuleRuntime made(Settings(disk.services),
                                   std::make_unique<automation::QtModuleToolkit>());
  }
  for (auto _ : state) {
    automation::ModuleRuntime runtime(Settings(disk.services),
                                      std::make_unique<automation::QtModuleToolkit>());
    benchmark::DoNotOptimize(&runtime);
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_LoadWithExistingDatabase);

void BM_LoadCreatingDatabase(benchmark::State& state) {
  const fs::path dir = TempFolder("moviro-bench-create-");
  DiskServices disk(dir);
  for (auto _ : state) {
    // Deleting the file is not part of a load, so the clock stands still for it. The runtime of
    // the pass before is gone by now, its shutdown having been timed. In the first pass there is
    // no file yet, and remove just returns false.
    state.PauseTiming();
    fs::remove(dir / "moviro.dat");
    state.ResumeTiming();
    automation::ModuleRuntime runtime(Settings(disk.services),
                                      std::make_unique<automation::QtModuleToolkit>());
    benchmark::DoNotOptimize(&runtime);
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_LoadCreatingDatabase);

// A collection database whose category table holds 10,000 rows.
class BigCategoryTable {
 public:
  BigCategoryTable()
      : dir_(TempFolder("moviro-bench-categories-")), app_(platform::PosixFileSystem()) {
    settings_.DatabasePath = (dir_ / "moviro.dat").string();
    settings_.Password = "wkp";
    app_.InitDatabase(settings_);
    dao_ = std::make_unique<store::TCategoryDao>(app_, settings_);
    store::TCategoryObject c;
    // Inserts 9,994 rows. Ids 1 to 6 are left out, so the total of 10,000 rests on InitDatabase
    // supplying six rows of its own.
    for (int id = 7; id <= 10000; ++id) {
      c.Id = id;
      c.ParentId = id % 50;
      c.Name = "category " + std::to_string(id);
      c.Path = "/home/user/My Flashes/category " + std::to_string(id) + "/";
      dao_->Insert(c);
    }
    delegate_ = std::make_unique<store::TCategoryDelegate>(*dao_);
  }
  ~BigCategoryTable() {
    // Reset by hand, in reverse order of creation, since the delegate was built on the dao. Left
    // to themselves, both would be destroyed only after this body, with the folder already
    // deleted.
    delegate_.reset();
    dao_.reset();
    fs::remove_all(dir_);
  }
  store::TCategoryDelegate& Delegate() { return *delegate_; }
  engine::TTinyTable& Table() { return *app_.CategoryTable(); }

 private:
  fs::path dir_;
  store::TCollectionSettings settings_;
  store::TAppDao app_;
  std::unique_ptr<store::TCategoryDao> dao_;
  std::unique_ptr<store::TCategoryDelegate> delegate_;
};

// The category table benchmarks open it directly, on this system's files (a module's
// shutdown lets go of the services it started the engine with).
BigCategoryTable& Big() {
  static const platform::Services system = platform::PosixServices(platform::IdleTimers());
  // Runs on every call, not just the first, because a module benchmark run in between may have
  // dropped the services. It must also come before table, whose constructor already opens a
  // database.
  engine::Sessions().SetServices(&system);
  static BigCategoryTable table;
  return table;
}

void BM_DatasetWalk10000(benchmark::State& state) {
  // The first call of Big builds the whole table, which takes place here, ahead of the timed loop.
  // The library may call this function several times to settle the pass count, but the static
  // table is built once.
  engine::TTinyTable& table = Big().Table();
  for (auto _ : state) {
    int rows = 0;
    // Each walk leaves the table at its end, so First is needed to begin the next one.
    for (table.First(); !table.Eof(); table.Next()) ++rows;
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_DatasetWalk10000);

void BM_ListCategories10000(benchmark::State& state) {
  store::TCategoryDelegate& delegate = Big().Delegate();
  for (auto _ : state) benchmark::DoNotOptimize(delegate.ListCategories().size());
}
BENCHMARK(BM_ListCategories10000);

void BM_ReopenCategoryTable10000(benchmark::State& state) {
  store::TCategoryDelegate& delegate = Big().Delegate();
  for (auto _ : state) delegate.ReopenCategoryTable();
}
BENCHMARK(BM_ReopenCategoryTable10000);

}  // namespace

int main(int argc, char** argv) {
  // One application object, as a browser has: the module then does not make its own.
  static int qtArgc = 1;
  // Qt keeps using argc and argv as long as the application object lives, hence the statics.
  // Giving it this made-up pair leaves the real arguments whole for benchmark::Initialize.
  static char name[] = "store_bench";
  static char* qtArgv[] = {name, nullptr};
  // Lets the benchmark run without a display, yet respects a platform chosen from outside. It must
  // precede the QApplication, which reads the variable when constructed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(qtArgc, qtArgv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
