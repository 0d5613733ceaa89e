// Start-up of the collection database: a missing "moviro.dat" is created with exactly its
// tables, indexes and default rows (read back through moviro-db, written out here by hand), an
// existing one is left alone, and a creation that fails anywhere leaves no file behind.
#include "store/AppDao.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "engine/TinySession.h"
#include "engine/TinyTable.h"
#include "platform/doubles/FaultFileSystem.h"
#include "platform/posix/PosixServices.h"
#include "store/CategoryDelegate.h"
#include "store/StoreTestSupport.h"

namespace store {
namespace {

using store_test::Quoted;
using store_test::RunMoviroDb;
using store_test::TempFolder;

// Creates collection databases in a temporary folder and reads them back with the separate
// moviro-db tool, so the expected content does not rest on the code that wrote it. The fixture
// points HOME at this fixed folder because some default category rows hold paths below it. The
// tests then start up with no file, an existing file, a locked folder, another password and an
// empty install path. The last one makes every file operation fail in turn and accepts only a
// complete file or none.
constexpr const char* kHome = "/home/tester";

// Turns an exception into its message so that two failures can be compared as text. An empty
// result means that nothing was thrown.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// Gives each test its own database path and settings. The path names a file that does not exist
// yet, so the first InitDatabase of a test has to create it.
class AppDaoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* home = std::getenv("HOME")) savedHome_ = home;
    ::setenv("HOME", kHome, 1);
    settings.DatabasePath = dir.File("moviro.dat");
    settings.Password = "wkp";
  }
  void TearDown() override {
    ::setenv("HOME", savedHome_.c_str(), 1);
    // Some tests give the engine a pointer to services that live on their own stack. Putting the
    // system ones back keeps later tests from reaching objects that are gone.
    engine::Sessions().SetServices(&store_test::SystemServices());
  }

  TempFolder dir;
  TCollectionSettings settings;
  std::string savedHome_;
};

// The file holds the three tables with exactly their fields, indexes and rows.
void ExpectCompleteCollection(const std::string& path) {
  using namespace store_test;
  const ToolResult info = RunMoviroDb("info " + Quoted(path) + " --json --password wkp");
  ASSERT_EQ(info.status, 0) << info.output;
  // The checks search the tool's JSON as plain text, so the order of the keys counts as well as
  // their values.
  EXPECT_NE(info.output.find("\"options\":{\"compress_blobs\":false,\"compression_level\":1,"),
            std::string::npos)
      << info.output;
  for (const char* part : {"\"encrypted\":true,\"cipher\":\"Blowfish\"",
                           "\"verify_after_write\":true,\"password\":\"correct\""})
    EXPECT_NE(info.output.find(part), std::string::npos) << part << "\n" << info.output;
  // The whole array is one string, from its opening bracket to the closing one, so an additional
  // table, field or index breaks the match too. The row totals are 6 categories, no flash items
  // and 1 options row.
  const std::string tables =
      "\"tables\":[{\"name\":\"category\",\"record_total\":6,\"live_records\":6,"
      "\"auto_increment\":0,\"fields\":" +
      ExpectedCategoryFields() +
      ",\"indexes\":[{\"name\":\"ById\",\"options\":[],\"fields\":[\"id\"]}]},"
      "{\"name\":\"flash_item\",\"record_total\":0,\"live_records\":0,\"auto_increment\":0,"
      "\"fields\":" +
      ExpectedFlashItemFields() +
      ",\"indexes\":[{\"name\":\"ById\",\"options\":[],\"fields\":[\"id\"]},"
      "{\"name\":\"ByUrl\",\"options\":[],\"fields\":[\"url\"]}]},"
      "{\"name\":\"options\",\"record_total\":1,\"live_records\":1,\"auto_increment\":0,"
      "\"fields\":" +
      ExpectedOptionsFields() + ",\"indexes\":[]}]";
  EXPECT_NE(info.output.find(tables), std::string::npos) << info.output;

  // The four ext_bool columns; the options row uses it twice and adds two more, ten False values
  // in a row.
  const std::string f = ",False,False,False,False";
  // The first comma ends the path, and the next five end the empty comment and ext_str columns.
  // Downloading already carries the comma after its name, so its path comes out empty.
  const std::string blanks = ",,,,,,0,0,0,0";  // comment, ext_str_1..4, ext_int_1..4
  const ToolResult category =
      RunMoviroDb("dump " + Quoted(path) + " category --csv --password wkp");
  // Record numbers start at 0 and ids at 1. Downloading and Deleted have no folder; the other four
  // lie in or below My Flashes in the home folder.
  EXPECT_EQ(category.output,
            "recno,id,parent_id,level,name,path,comment,ext_str_1,ext_str_2,ext_str_3,ext_str_4,"
            "ext_int_1,ext_int_2,ext_int_3,ext_int_4,ext_bool_1,ext_bool_2,ext_bool_3,ext_bool_4\n"
            "0,1,0,0,Downloading," +
                blanks + f +
                "\n"
                "1,2,0,0,Downloaded,/home/tester/My Flashes/" +
                blanks + f +
                "\n"
                "2,3,0,0,Deleted," +
                blanks + f +
                "\n"
                "3,4,0,0,Mtv,/home/tester/My Flashes/Mtv/" +
                blanks + f +
                "\n"
                "4,5,0,0,Game,/home/tester/My Flashes/Game/" +
                blanks + f +
                "\n"
                "5,6,0,0,Fun,/home/tester/My Flashes/Fun/" +
                blanks + f + "\n");
  const ToolResult options = RunMoviroDb("dump " + Quoted(path) + " options --csv --password wkp");
  // The column names are already covered by the field list above, so only the data row is
  // compared. If the output had no line break, npos + 1 would wrap to 0, the header would be empty
  // and the comparison would see the full text.
  const std::string header = options.output.substr(0, options.output.find('\n') + 1);
  EXPECT_EQ(options.output.substr(header.size()),
            "0,True,False,True,False,False,False,False,True,True,True,True,False,,5.0,,,,,0,0,0,"
            "0" +
                f + f + ",False,False\n");
  const ToolResult check = RunMoviroDb("check " + Quoted(path) + " --password wkp");
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_NE(check.output.find("no issues"), std::string::npos) << check.output;
}

TEST_F(AppDaoTest, StartUpWithoutAFileCreatesTheSchemaAndTheDefaultRows) {
  {
    // The inner block destroys the TAppDao before the tool opens the same file.
    TAppDao app(platform::PosixFileSystem());
    app.InitDatabase(settings);
    for (engine::TTinyTable* table :
         {app.CategoryTable(), app.FlashItemTable(), app.OptionsTable()})
      EXPECT_TRUE(table->Active());
    EXPECT_EQ(app.CategoryTable()->RecordCount(), 6);
    EXPECT_EQ(app.FlashItemTable()->RecordCount(), 0);
    EXPECT_EQ(app.OptionsTable()->RecordCount(), 1);
  }
  ExpectCompleteCollection(settings.DatabasePath);
}

TEST_F(AppDaoTest, StartUpWithAnExistingFileCreatesAndAddsNothing) {
  {
    TAppDao app(platform::PosixFileSystem());
    app.InitDatabase(settings);
    TCollectionStore store;
    TCategoryDao dao(app, settings);
    // Three of the six default rows are deleted, so a second start-up that added the defaults
    // again would not count 3.
    for (std::int32_t id : {4, 5, 6}) dao.DeleteById(id);
  }
  const std::string before = store_test::ReadBytes(settings.DatabasePath);
  {
    TAppDao app(platform::PosixFileSystem());
    app.InitDatabase(settings);
    EXPECT_EQ(app.CategoryTable()->RecordCount(), 3);
  }
  // Comparing all bytes also catches a start-up that writes to the file without changing the
  // number of rows.
  EXPECT_EQ(store_test::ReadBytes(settings.DatabasePath), before);
}

// A folder in which no file may be made (what a read-only folder is to anyone but root).
class NoCreateFileSystem : public platform::ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  // Refuses only the creation of a file that is not there yet, with the error code a locked folder
  // gives. Everything else, replacing an existing file included, goes on to the wrapped file
  // system.
  std::unique_ptr<platform::File> Open(const std::string& path, platform::FileAccess access,
                                       platform::FileShare share,
                                       platform::FileDisposition disposition) override {
    if (disposition == platform::FileDisposition::kCreateAlways && !FileExists(path))
      throw platform::EOSError(path + ": Permission denied", EACCES);
    return ForwardingFileSystem::Open(path, access, share, disposition);
  }
};

TEST_F(AppDaoTest, AReadOnlyFolderFailsTheStartUpAndLeavesNoFile) {
  NoCreateFileSystem noCreate(platform::PosixFileSystem());
  const platform::Services noCreateServices = store_test::WithFiles(noCreate);
  // Root may write to a folder whatever its permission bits say, so for root the refusal comes
  // from the file system double. Other users get a real folder with the write permission taken
  // away.
  if (::geteuid() == 0)
    engine::Sessions().SetServices(&noCreateServices);
  else
    std::filesystem::permissions(
        dir.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  // The error is the engine's own for a file that is not there.
  const std::string missing = ErrorOf([&] {
    // Opens a table on the same missing path directly, without TAppDao, to obtain the text
    // expected below.
    engine::TTinyTable table(nullptr);
    table.SetDatabaseName(settings.DatabasePath);
    table.SetTableName("category");
    table.Open();
  });
  // If the open had thrown nothing, the text would be empty and the comparison below would prove
  // nothing.
  ASSERT_FALSE(missing.empty());
  TAppDao app(platform::PosixFileSystem());
  // Creation reports failure through its return value. InitDatabase does throw, and its message is
  // that of the failed open, not of the failed creation.
  EXPECT_FALSE(app.CreateCollectionDatabase(settings));
  EXPECT_EQ(ErrorOf([&] { app.InitDatabase(settings); }), missing);
  EXPECT_FALSE(std::filesystem::exists(settings.DatabasePath));
}

TEST_F(AppDaoTest, AFileMadeWithAnotherPasswordIsRefusedAtTheFirstOpen) {
  {
    TAppDao app(platform::PosixFileSystem());
    app.InitDatabase(settings);
  }
  settings.Password = "abc";
  TAppDao app(platform::PosixFileSystem());
  // The message means "access denied".
  EXPECT_EQ(ErrorOf([&] { app.InitDatabase(settings); }), "拒绝访问");
  EXPECT_FALSE(app.CategoryTable()->Active());
}

TEST_F(AppDaoTest, AnEmptyInstallPathPutsTheFileInTheCurrentFolder) {
  // The current folder belongs to the whole process, so it is saved here and restored before the
  // temporary folder is deleted.
  const auto saved = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  TAppDao app(platform::PosixFileSystem());
  auto store = InitCollectionStore("", "wkp", app);
  // With no install path the name stays relative, and the current folder decides where the file
  // lands.
  EXPECT_EQ(store->Settings.DatabasePath, "moviro.dat");
  // The error is kept as text and checked only after the old folder is back in place.
  const std::string error = ErrorOf([&] { app.InitDatabase(store->Settings); });
  std::filesystem::current_path(saved);
  EXPECT_EQ(error, "");
  EXPECT_TRUE(std::filesystem::exists(dir.File("moviro.dat")));
  // The install path is put in front of the file name; only the resulting path is compared here.
  EXPECT_EQ(InitCollectionStore("/opt/moviro/", "wkp", app)->Settings.DatabasePath,
            "/opt/moviro/moviro.dat");
}

// For N = 1, 2, ...: the Nth read or write of the creation fails; afterwards there is either no
// file or a complete one. The same over the whole start-up: when the file is missing the opens
// fail, when it is there it is complete; a run that meets no failure starts up.
TEST_F(AppDaoTest, AFailureAtAnyWriteLeavesNoFileOrACompleteOne) {
  platform::FaultFileSystem fault(platform::PosixFileSystem());
  // Passes the fault injection to the engine's sessions as well, since the file system given to
  // TAppDao is set separately.
  const platform::Services faultServices = store_test::WithFiles(fault);
  engine::Sessions().SetServices(&faultServices);
  int failedRuns = 0;
  for (std::uint64_t n = 1;; ++n) {
    // Ends the test if no value of n ever gets through without a failure; otherwise the loop would
    // have no end.
    ASSERT_LT(n, 5000u) << "creation never ran to the end";
    SCOPED_TRACE("failure at operation " + std::to_string(n));
    // Odd n cuts a write short and even n raises an error, so neighbouring operations are hit in
    // different ways.
    const auto kind = n % 2 ? platform::FaultFileSystem::Fault::kShortWrite
                            : platform::FaultFileSystem::Fault::kError;
    // Each round starts without a file, or the result of the previous n would decide this one.
    std::filesystem::remove(settings.DatabasePath);
    fault.FailAt(n, kind);
    bool created = false;
    {
      // The object is destroyed at the end of the block while the fault is still armed, so file
      // operations made on closing can fail as well.
      TAppDao app(fault);
      created = app.CreateCollectionDatabase(settings);
    }
    fault.Disarm();
    // The return value has to agree with the disk: true with a file, false without one.
    EXPECT_EQ(created, std::filesystem::exists(settings.DatabasePath));
    if (created) ExpectCompleteCollection(settings.DatabasePath);

    std::filesystem::remove(settings.DatabasePath);
    // Armed again with the same n, this time for a start-up that creates the file and then opens
    // it.
    fault.FailAt(n, kind);
    std::string error;
    {
      TAppDao app(fault);
      error = ErrorOf([&] { app.InitDatabase(settings); });
    }
    // Tells whether operation n was reached at all during the start-up.
    const bool failed = fault.Failed();
    fault.Disarm();
    const bool exists = std::filesystem::exists(settings.DatabasePath);
    // A fault after the creation may make the start-up fail although the file is there, so the
    // error text is not checked in that case. Without a file there must be an error.
    if (exists)
      ExpectCompleteCollection(settings.DatabasePath);
    else
      EXPECT_NE(error, "");
    // The first n beyond the last operation meets no fault. That run has to succeed completely,
    // and it ends the loop.
    if (!failed) {
      EXPECT_TRUE(exists);
      EXPECT_EQ(error, "");
      break;
    }
    ++failedRuns;
    // One broken n is enough; going on would repeat much the same report for many later ones.
    if (HasFailure()) break;
  }
  // Shows that the faults really struck; a loop that ended at once would otherwise pass without
  // testing anything.
  EXPECT_GT(failedRuns, 10);
}

}  // namespace
}  // namespace store
