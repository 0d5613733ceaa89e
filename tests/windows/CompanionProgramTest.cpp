// The companion link against the Windows stand-in of the companion application, two processes
// under one system: the link starts "moviro.exe -mini" from the registered install folder and
// is released by the start-up event, the records reach the program whole with their category
// ids, "ref1" goes both ways, and the program's changes of the shared collection database
// (under the file lock, while this process has the table open) are read here.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "companion/AddDownloadRecord.h"
#include "companion/CompanionLink.h"
#include "companion/TestCompanionCommands.h"
#include "engine/TinySession.h"
#include "engine/TinyTable.h"
#include "framework/Field.h"
#include "platform/NamedEvent.h"
#include "platform/ProcessStart.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "platform/Timers.h"
#include "platform/WindowMessages.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32Services.h"
#include "store/AppDao.h"

namespace {

using namespace std::chrono_literals;

// A build path as the system names it: the build may hand a path of the host (/...) that the
// system reaches through its drive Z:.
std::string SystemPath(std::string path) {
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The log once it holds a line starting with `prefix` (the whole log), or after 5 s.
std::vector<std::string> AwaitLine(const std::string& path, const std::string& prefix) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  for (;;) {
    std::vector<std::string> lines = ReadLines(path);
    for (const std::string& line : lines)
      if (line.rfind(prefix, 0) == 0) return lines;
    if (std::chrono::steady_clock::now() > deadline) return lines;
    std::this_thread::sleep_for(20ms);
  }
}

std::string Hex(std::string_view bytes) {
  std::string out;
  char item[3];
  for (const char c : bytes) {
    std::snprintf(item, sizeof item, "%02x", static_cast<unsigned char>(c));
    out += item;
  }
  return out.empty() ? "-" : out;
}

class CompanionProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string id = std::to_string(std::random_device{}());
    sandbox_ = "Software\\MoviroTest" + id;
    registry_ = std::make_unique<platform::Win32Registry>(sandbox_);
    // The install folder: the program alone, and the collection database when a test makes it.
    folder_ = std::filesystem::temp_directory_path() / ("moviro-install-" + id);
    std::filesystem::create_directories(folder_);
    std::filesystem::copy_file(SystemPath(MOVIRO_TEST_COMPANION_FOLDER) + "\\moviro.exe",
                               folder_ / "moviro.exe");
    log_ = (folder_ / "companion.log").string();
    _putenv_s("MOVIRO_COMPANION_LOG", log_.c_str());
    registry_->WriteString(companion::kInstallPathRoot, companion::kInstallPathKey,
                           companion::kInstallPathValue, InstallPath());
    services_ = {registry_.get(), &windows_, &platform::Win32NamedEvents(),
                 &platform::Win32ProcessStarter()};
  }
  void TearDown() override {
    // The program ends on WM_CLOSE; a test that failed before closing it leaves none behind.
    const platform::WindowHandle window = windows_.FindWindowA(companion::kMainWindowClass);
    if (window) windows_.SendMessageTimeoutA(window, platform::WM_CLOSE, 0, 0, 2000, nullptr);
    AwaitLine(log_, "exit");
    platform::Win32DefaultRegistry().DeleteKey(platform::RootKey::HKEY_CURRENT_USER, sandbox_);
    _putenv_s("MOVIRO_COMPANION_LOG", "");
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  std::string InstallPath() const { return folder_.string() + "\\"; }

  // Starts the program as the module does and waits until it is ready.
  void StartCompanion() {
    ASSERT_FALSE(windows_.FindWindowA(companion::kMainWindowClass))
        << "another companion application runs";
    std::string installPath;
    ASSERT_TRUE(companion::StartCompanionIfNeeded(installPath, services_));
    ASSERT_EQ(installPath, InstallPath());
    ASSERT_EQ(AwaitLine(log_, "ready").back(), "ready");
  }

  // Sends the program one of its test commands; its reply.
  platform::LRESULT Ask(uintptr_t command, const std::string& data) {
    platform::COPYDATASTRUCT copy{command, static_cast<uint32_t>(data.size()), data.data()};
    return windows_.SendMessageA(windows_.FindWindowA(companion::kMainWindowClass),
                                 platform::WM_COPYDATA, 0,
                                 reinterpret_cast<platform::LPARAM>(&copy));
  }

  std::string sandbox_;
  std::unique_ptr<platform::Win32Registry> registry_;
  std::filesystem::path folder_;
  std::string log_;
  platform::WindowMessages& windows_ = platform::Win32WindowMessages();
  companion::CompanionServices services_{};
};

TEST_F(CompanionProgram, StartedWithMiniReceivesRecordsAndRefreshesBothWays) {
  ASSERT_FALSE(windows_.FindWindowA(companion::kMainWindowClass))
      << "another companion application runs";
  std::string installPath;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(companion::StartCompanionIfNeeded(installPath, services_));
  // Released by the program's event, not by the end of the 3000 ms wait.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2500ms);
  EXPECT_EQ(installPath, InstallPath());
  ASSERT_TRUE(windows_.FindWindowA(companion::kMainWindowClass));
  auto lines = AwaitLine(log_, "ready");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(0, 6), "start ");
  EXPECT_EQ(lines[0].substr(lines[0].size() - 6), " -mini");
  // Running: nothing is started again.
  EXPECT_FALSE(companion::StartCompanionIfNeeded(installPath, services_));

  const std::string longUrl = "http://host/" + std::string(120, 'x') + ".swf";
  struct Case {
    std::string Url;
    int32_t CategoryId;
  };
  const std::vector<Case> cases = {
      {"http://host/dir/a.swf", 7}, {longUrl, -1}, {"", 0}, {std::string(100, 'u'), 123456}};
  for (const Case& c : cases)
    EXPECT_TRUE(companion::SendAddDownload(c.Url, c.CategoryId, windows_));
  lines = AwaitLine(log_, "add 123456 ");
  std::vector<std::string> adds;
  for (const std::string& line : lines)
    if (line.rfind("add ", 0) == 0) adds.push_back(line);
  ASSERT_EQ(adds.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto bytes = companion::EncodeAddDownloadRecord(
        companion::TAddDownloadRecord::Make(cases[i].Url, cases[i].CategoryId));
    const std::string sent = cases[i].Url.substr(0, companion::kRecordUrlCapacity);
    EXPECT_EQ(adds[i], "add " + std::to_string(cases[i].CategoryId) + " " + Hex(sent) + " " +
                           Hex({reinterpret_cast<const char*>(bytes.data()), bytes.size()}));
  }

  // "ref1" to the companion, and from it to a window of this process.
  companion::RegisterRefreshMessage(windows_);
  EXPECT_TRUE(companion::PostRefresh(windows_));
  EXPECT_EQ(AwaitLine(log_, "ref1 ").back(), "ref1 0 0");
  const std::string listClass = "TFormShowAllSwf" + std::to_string(std::random_device{}());
  int refreshes = 0;
  auto list = windows_.OpenWindow(listClass, [&](const platform::WindowMessage& m) {
    if (m.Msg == companion::RefreshMessage && m.wParam == 0 && m.lParam == 0) ++refreshes;
    return platform::LRESULT{0};
  });
  ASSERT_TRUE(list);
  platform::COPYDATASTRUCT ask{companion::kPostRefreshCommand,
                               static_cast<uint32_t>(listClass.size()), listClass.data()};
  EXPECT_EQ(
      windows_.SendMessageA(windows_.FindWindowA(companion::kMainWindowClass),
                            platform::WM_COPYDATA, 0, reinterpret_cast<platform::LPARAM>(&ask)),
      1);
  for (int i = 0; i < 50 && refreshes == 0; ++i) list->WaitAndDispatch(100);
  EXPECT_EQ(refreshes, 1);

  windows_.SendMessageA(windows_.FindWindowA(companion::kMainWindowClass), platform::WM_CLOSE, 0,
                        0);
  lines = AwaitLine(log_, "exit");
  EXPECT_EQ(lines.back(), "exit");
}

TEST_F(CompanionProgram, ChangesTheSharedCategoriesWhileThisProcessHasThemOpen) {
  const platform::Services system = platform::Win32Services(platform::IdleTimers());
  engine::Sessions().SetServices(&system);
  const std::string database = folder_.string() + "\\moviro.dat";
  ASSERT_TRUE(store::TAppDao(system.Files).CreateCollectionDatabase({database, "wkp"}));
  StartCompanion();
  const std::string listClass = "TFormShowAllSwf" + std::to_string(std::random_device{}());
  int refreshes = 0;
  auto list = windows_.OpenWindow(listClass, [&](const platform::WindowMessage& m) {
    if (m.Msg == windows_.RegisterWindowMessageA(companion::kRefreshMessageName)) ++refreshes;
    return platform::LRESULT{0};
  });
  ASSERT_TRUE(list);
  auto awaitRefresh = [&](int count) {
    for (int i = 0; i < 50 && refreshes < count; ++i) list->WaitAndDispatch(100);
    return refreshes == count;
  };

  // The category of an id as a table of this process reads it now: name, parent and path.
  auto category = [&](int32_t id) -> std::string {
    engine::TTinyTable table(nullptr);
    table.SetDatabaseName(database);
    table.SetTableName("category");
    table.SetPassword("wkp");
    table.Open();
    if (!table.FindKey("ById", {framework::TVariant(id)})) return "none";
    return table.FieldByName("name").AsString() + " " +
           std::to_string(table.FieldByName("parent_id").AsInteger()) + " " +
           table.FieldByName("path").AsString();
  };

  {
    // Open here, shared with the program, which writes under the file lock meanwhile.
    engine::TTinyTable open(nullptr);
    open.SetDatabaseName(database);
    open.SetTableName("category");
    open.SetPassword("wkp");
    open.Open();
    ASSERT_EQ(Ask(companion::kCategoryCommand, "add\t7\t5\tPuzzles\tc:\\p\\\t" + listClass), 1)
        << AwaitLine(log_, "category").back();
    EXPECT_TRUE(awaitRefresh(1));
    // A table this process has loaded is not read again while it stays open.
    EXPECT_FALSE(open.FindKey("ById", {framework::TVariant(7)}));
    EXPECT_EQ(category(7), "none");
  }
  EXPECT_EQ(category(7), "Puzzles 5 c:\\p\\");
  ASSERT_EQ(Ask(companion::kCategoryCommand, "delete\t7\t" + listClass), 1);
  EXPECT_TRUE(awaitRefresh(2));
  EXPECT_EQ(category(7), "none");
  EXPECT_EQ(category(6), "Fun 0 c:\\my flashes\\Fun\\");  // the default rows stay
  const auto lines = ReadLines(log_);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "category add 7 ok"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "category delete 7 ok"), lines.end());
}

}  // namespace
