// The companion link against the Windows stand-in of the companion application, two processes
// under one system: the link starts "moviro.exe -mini" from the registered install folder and
// is released by the start-up event, the records reach the program whole with their category
// ids, and "ref1" goes both ways.
#include <gtest/gtest.h>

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
#include "platform/NamedEvent.h"
#include "platform/ProcessStart.h"
#include "platform/Registry.h"
#include "platform/WindowMessages.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32Services.h"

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
    log_ = (std::filesystem::temp_directory_path() / ("moviro-companion-" + id + ".log")).string();
    _putenv_s("MOVIRO_COMPANION_LOG", log_.c_str());
    registry_->WriteString(companion::kInstallPathRoot, companion::kInstallPathKey,
                           companion::kInstallPathValue,
                           SystemPath(MOVIRO_TEST_COMPANION_FOLDER) + "\\");
    services_ = {registry_.get(), &windows_, &platform::Win32NamedEvents(),
                 &platform::Win32ProcessStarter()};
  }
  void TearDown() override {
    // The program ends on WM_CLOSE; a test that failed before closing it leaves none behind.
    const platform::WindowHandle window = windows_.FindWindowA(companion::kMainWindowClass);
    if (window) windows_.SendMessageTimeoutA(window, platform::WM_CLOSE, 0, 0, 2000, nullptr);
    platform::Win32DefaultRegistry().DeleteKey(platform::RootKey::HKEY_CURRENT_USER, sandbox_);
    _putenv_s("MOVIRO_COMPANION_LOG", "");
    std::error_code ignored;
    std::filesystem::remove(log_, ignored);
  }

  std::string sandbox_;
  std::unique_ptr<platform::Win32Registry> registry_;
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
  EXPECT_EQ(installPath, SystemPath(MOVIRO_TEST_COMPANION_FOLDER) + "\\");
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

}  // namespace
