// Category access on a real collection database: ids, the reserved names, texts cut by the
// fields, the 32-bit access to the 64-bit fields, and a second process standing in for the
// companion application that changes the table while it is open here.
#include "store/CategoryDao.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "companion/CompanionLink.h"
#include "companion/TestCompanionCommands.h"
#include "engine/TinyTable.h"
#include "platform/posix/PosixServices.h"
#include "platform/posix/PosixWindowMessages.h"
#include "store/CategoryDelegate.h"
#include "store/StoreTestSupport.h"

namespace store {
namespace {

using store_test::TempFolder;

// Each row ends with "|" and rows keep list order, so one comparison checks ids, parents, order
// and the exact blanks in names.
std::string Describe(const TCategoryList& list) {
  std::string out;
  for (const auto& c : list)
    out += std::to_string(c->Id) + ":" + std::to_string(c->ParentId) + ":" + c->Name + "|";
  return out;
}

class CategoryDaoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings.DatabasePath = dir.File("moviro.dat");
    settings.Password = "wkp";
    app.InitDatabase(settings);
  }
  TCategoryObject Category(std::int64_t id, std::int64_t parent, const std::string& name,
                           const std::string& path = "/x/") {
    TCategoryObject c;
    c.Id = id;
    c.ParentId = parent;
    c.Name = name;
    c.Path = path;
    return c;
  }

  // Members are built from top to bottom and destroyed in reverse, so the app and its users go
  // before the folder is removed. SetUp fills the settings only after the dao is built, so nothing
  // may use the dao earlier.
  TempFolder dir;
  TCollectionSettings settings;
  TAppDao app{platform::PosixFileSystem()};
  TCategoryDao dao{app, settings};
  TCategoryDelegate delegate{dao};
};

TEST_F(CategoryDaoTest, FindByIdFillsACopyOrGivesNone) {
  auto game = dao.FindById(5);
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->Id, 5);
  EXPECT_EQ(game->ParentId, 0);
  EXPECT_EQ(game->Name, "Game");
  EXPECT_EQ(game->Level, 0);
  EXPECT_EQ(game->Comment, "");
  EXPECT_EQ(dao.FindById(99), nullptr);
  EXPECT_EQ(dao.FindById(-1), nullptr);
}

TEST_F(CategoryDaoTest, GetMaxIdOnAnEmptyTableAndAfterTheHighestIsDeleted) {
  EXPECT_EQ(dao.GetMaxId(), 6);
  // Ids 1 to 6 exist at first. Without 6 the highest is 5, and NewCategory proposes 5 + 1.
  dao.DeleteById(6);
  auto next = dao.NewCategory(4);
  EXPECT_EQ(next->Id, 6);  // the deleted id comes back
  EXPECT_EQ(next->ParentId, 4);
  EXPECT_EQ(next->Name, "");
  EXPECT_EQ(delegate.ListCategories().size(), 5u);  // nothing was written

  engine::TTinyTable& table = *app.CategoryTable();
  // The loop below has no step to a next row: it starts at the first one and relies on Delete
  // leaving the cursor on the row that follows.
  table.First();
  while (!table.Eof()) table.Delete();  // reserved rows too, behind the DAO's back
  EXPECT_EQ(dao.GetMaxId(), 0);
  EXPECT_EQ(dao.NewCategory(0)->Id, 1);
  // Ids of 0 or less never raise the maximum.
  dao.Insert(Category(-3, 0, "neg"));
  dao.Insert(Category(0, 0, "zero"));
  EXPECT_EQ(dao.GetMaxId(), 0);
}

TEST_F(CategoryDaoTest, ReservedCategoriesAreNeverDeleted) {
  dao.Insert(Category(7, 0, "  DOWNLOADED \t"));
  dao.Insert(Category(8, 0, "dELETEd"));
  // Ids 1 to 3 carry the reserved names, 7 and 8 spell them with other case and blanks, and 99
  // does not exist; none of these calls may change a row.
  for (std::int32_t id : {1, 2, 3, 7, 8, 99}) dao.DeleteById(id);
  EXPECT_EQ(Describe(delegate.ListCategories()),
            "1:0:Downloading|2:0:Downloaded|3:0:Deleted|4:0:Mtv|5:0:Game|6:0:Fun|"
            "7:0:  DOWNLOADED \t|8:0:dELETEd|");
  // Mtv is not a reserved name, so this delete goes through and the delegate's list drops from
  // eight rows to seven.
  delegate.DeleteCategory(4);
  EXPECT_EQ(dao.FindById(4), nullptr);
  EXPECT_EQ(delegate.CurrentCategoryList(), &delegate.Categories());
  EXPECT_EQ(delegate.Categories().size(), 7u);
}

TEST_F(CategoryDaoTest, AddCategoryEndsThePathWithTheSeparatorAndComesLast) {
  // A missing separator is added, an existing one is not doubled, and an empty path stays empty
  // instead of turning into "/".
  struct Case {
    const char* given;
    const char* stored;
  } cases[] = {{"/d/x", "/d/x/"}, {"/d/x/", "/d/x/"}, {"", ""}};
  std::int64_t id = 10;
  for (const Case& c : cases) {
    TCategoryObject category = Category(id, 5, "New" + std::to_string(id), c.given);
    EXPECT_TRUE(delegate.AddCategory(category));
    EXPECT_EQ(category.Path, c.stored);  // the object itself is changed
    ASSERT_NE(delegate.CurrentCategoryList(), nullptr);
    const auto& last = *delegate.CurrentCategoryList()->back();
    EXPECT_EQ(last.Id, id);
    EXPECT_EQ(last.Path, c.stored);
    ++id;
  }
}

TEST_F(CategoryDaoTest, TextsAreCutTo64AndIdsTravelAs32Bits) {
  const std::string name(70, 'n');
  const std::string path = "/" + std::string(80, 'p');
  // The id is 4294967303; its low 32 bits are 7, which is why the row is found again under 7.
  // Name, path and comment are 70, 81 and 65 characters long, so each passes the limit of 64.
  TCategoryObject c = Category((std::int64_t{1} << 32) + 7, -1, name, path);
  c.Level = 3;
  c.Comment = std::string(65, 'c');
  dao.Insert(c);
  auto back = dao.FindById(7);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Name, name.substr(0, 64));
  EXPECT_EQ(back->Path, path.substr(0, 64));
  EXPECT_EQ(back->Comment, std::string(64, 'c'));
  EXPECT_EQ(back->ParentId, -1);  // widened with its sign
  EXPECT_EQ(back->Level, 3);
}

// A stand-in for the companion application as its own process, on the same file.
class SharedDatabaseTest : public CategoryDaoTest {
 protected:
  void SetUp() override {
    CategoryDaoTest::SetUp();
    runtime = dir.Path() / "run";
    std::filesystem::create_directories(runtime / "moviro");
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    std::filesystem::permissions(runtime / "moviro", std::filesystem::perms::owner_all);
    // This side uses the folder "moviro" inside the one the child gets as XDG_RUNTIME_DIR, so that
    // the two processes can find each other's windows.
    windows = std::make_unique<platform::PosixWindowMessages>((runtime / "moviro").string());
    std::filesystem::copy_file(TEST_COMPANION_PATH, dir.File("moviro.exe"));
    // The child replaces itself with the companion at once. If that fails it leaves through _exit
    // with 127, so it never runs on into the parent's tests.
    pid = ::fork();
    if (pid == 0) {
      ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
      const std::string program = dir.File("moviro.exe");
      ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ASSERT_TRUE(WaitFor([&] { return Log().find("ready") != std::string::npos; })) << Log();
    self = windows->OpenWindow("StoreTest", [this](const platform::WindowMessage& m) {
      if (m.Msg == windows->RegisterWindowMessageA(companion::kRefreshMessageName)) ++refreshes;
      return platform::LRESULT{0};
    });
  }
  void TearDown() override {
    if (pid > 0) {
      windows->SendMessageA(windows->FindWindowA(companion::kMainWindowClass), platform::WM_CLOSE,
                            0, 0);
      int status = 0;
      // WNOHANG makes waitpid return 0 while the child still runs, so this wait lasts about 200
      // times 20 ms, or 4 seconds, at most.
      for (int i = 0; i < 200 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
    }
  }
  // 500 looks 20 ms apart give about 10 seconds, plus one last look after the final sleep.
  static bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 500; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
  }
  std::string Log() const { return store_test::ReadBytes(dir.File("received.log")); }
  // Asks the companion to change the table; waits for its "ref1".
  void Companion(const std::string& command) {
    const int before = refreshes;
    // "delete\t4" becomes "delete\t4\tStoreTest": the last field names the window opened in SetUp.
    // The length sent leaves out the closing zero.
    const std::string data = command + "\tStoreTest";
    platform::COPYDATASTRUCT copy;
    copy.dwData = companion::kCategoryCommand;
    copy.cbData = static_cast<std::uint32_t>(data.size());
    copy.lpData = const_cast<char*>(data.data());
    ASSERT_EQ(
        windows->SendMessageA(windows->FindWindowA(companion::kMainWindowClass),
                              platform::WM_COPYDATA, 0, reinterpret_cast<platform::LPARAM>(&copy)),
        1)
        << Log();
    // The wait dispatches this window's messages itself, because the handler that raises the
    // counter runs from there.
    ASSERT_TRUE(WaitFor([&] {
      self->DispatchPending();
      return refreshes > before;
    })) << Log();
  }

  std::filesystem::path runtime;
  // Declared before self, so the endpoint is destroyed ahead of the message system that opened it.
  std::unique_ptr<platform::PosixWindowMessages> windows;
  std::unique_ptr<platform::WindowEndpoint> self;
  pid_t pid = -1;
  int refreshes = 0;
};

TEST_F(SharedDatabaseTest, BothSidesWritesSurviveAndAReopenShowsTheCurrentRows) {
  EXPECT_EQ(delegate.ListCategories().size(), 6u);
  Companion("add\t7\t5\tPuzzles\t/p/");
  Companion("delete\t4");
  TCategoryObject mine;
  // The highest id known here is 6, so this row gets 7 just like Puzzles. Both rows are expected
  // to stay, so an id need not be unique in the table.
  mine.Id = dao.GetMaxId() + 1;  // the table as loaded here does not know the companion's row
  mine.ParentId = 2;
  mine.Name = "Mine";
  mine.Path = "/m";
  delegate.AddCategory(mine);
  Companion("add\t9\t0\tTheirs\t/t/");
  // Needed before listing: only a fresh open is sure to show the rows the other process added and
  // the loss of Mtv.
  delegate.ReopenCategoryTable();
  EXPECT_EQ(Describe(delegate.ListCategories()),
            "1:0:Downloading|2:0:Downloaded|3:0:Deleted|5:0:Game|6:0:Fun|7:5:Puzzles|"
            "7:2:Mine|9:0:Theirs|");
  const auto check = store_test::RunMoviroDb("check " + store_test::Quoted(settings.DatabasePath) +
                                             " --password wkp");
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_NE(check.output.find("no issues"), std::string::npos) << check.output;
}

}  // namespace
}  // namespace store
