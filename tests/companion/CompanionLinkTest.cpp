// The companion link, on in-memory doubles and against the test companion
// started as a real process.
#include "companion/CompanionLink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>

#include "companion/AddDownloadRecord.h"
#include "companion/TestCompanionCommands.h"
#include "platform/FailureReport.h"
#include "platform/ProcessTestSupport.h"
#include "platform/doubles/MemoryNamedEvents.h"
#include "platform/doubles/MemoryRegistry.h"
#include "platform/doubles/MemoryWindowMessages.h"
#include "platform/doubles/RecordingProcessStarter.h"
#include "platform/posix/PosixNamedEvents.h"
#include "platform/posix/PosixServices.h"
#include "platform/posix/PosixWindowMessages.h"

namespace companion {
namespace {

using platform::RootKey;
using testsupport::ReadFile;
using testsupport::WaitUntil;

constexpr RootKey HKCU = RootKey::HKEY_CURRENT_USER;

// Gives each test its own in-memory registry, windows, events and process starter, and keeps what
// the companion's main window receives. The services hold pointers to the members, so they must
// not outlive the fixture.
class CompanionLinkDoubles : public ::testing::Test {
 protected:
  CompanionServices Services() { return {&registry_, &windows_, &events_, &starter_}; }
  // The returned endpoint stands for the running companion: the window is open while it is held
  // and closes on reset. The handler writes into the fixture.
  std::unique_ptr<platform::WindowEndpoint> OpenMainWindow() {
    return windows_.OpenWindow(kMainWindowClass, [this](const platform::WindowMessage& m) {
      received_.push_back(m.Msg);
      if (const platform::COPYDATASTRUCT* copy = m.CopyData()) {
        auto* bytes = static_cast<const uint8_t*>(copy->lpData);
        // The bytes are copied because the data of a WM_COPYDATA message is valid only while it is
        // being handled.
        records_.emplace_back(bytes, bytes + copy->cbData);
        dwData_.push_back(copy->dwData);
      }
      return platform::LRESULT{1};
    });
  }

  platform::MemoryRegistry registry_;
  platform::MemoryWindowMessages windows_;
  platform::MemoryNamedEvents events_;
  platform::RecordingProcessStarter starter_;
  std::vector<platform::UINT> received_;
  std::vector<std::vector<uint8_t>> records_;
  std::vector<uintptr_t> dwData_;
};

TEST_F(CompanionLinkDoubles, ReadInstallPath) {
  // A missing key gives an empty path and is not an error.
  EXPECT_EQ(ReadInstallPath(registry_), "");
  EXPECT_TRUE(registry_.KeyExists(HKCU, "SoftWare\\moviro"));  // created, empty

  // Key and value names match without regard to case, and an expandable string comes back with its
  // variable unexpanded.
  registry_.WriteExpandString(HKCU, "software\\MOVIRO", "InstallPath", "%HOME%/m/");
  EXPECT_EQ(ReadInstallPath(registry_), "%HOME%/m/");
  registry_.WriteString(HKCU, "software\\moviro", "installpath", "/opt/m/");
  EXPECT_EQ(ReadInstallPath(registry_), "/opt/m/");

  // A value of the wrong type is raised as an error, unlike a missing one, which reads as empty.
  registry_.WriteInteger(HKCU, "software\\moviro", "installpath", 1);
  try {
    ReadInstallPath(registry_);
    FAIL() << "no error";
  } catch (const platform::ERegistryException& e) {
    EXPECT_STREQ(e.what(), "Invalid data type for 'installpath'");
  }

  platform::MemoryRegistry unwritable;
  // Updates fail from the first one on, so the key cannot be made; the result is still an empty
  // path and no exception.
  unwritable.FailUpdatesFrom(1);
  EXPECT_EQ(ReadInstallPath(unwritable), "");
}

// A registry that does not parse and a runtime folder someone else could have
// made are failures of the services, not of the call: the companion is looked
// for, not found, started, and each reason reaches the user once.
TEST_F(CompanionLinkDoubles, FailingServicesAnswerByTheirResult) {
  std::vector<std::string> reasons;
  // Each reason is reported once, so one already reported earlier in this program would otherwise
  // be missing here.
  platform::ResetReportedFailures();
  // The sink writes into the local reasons, so the previous one has to be put back before this
  // test ends.
  platform::FailureSink previous =
      platform::SetFailureSink([&](const std::string& reason) { reasons.push_back(reason); });
  // The process id keeps runs at the same time out of each other's folder.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("moviro-open-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "moviro");
  // Group and others may read the folder, which is why it is refused as not private.
  std::filesystem::permissions(dir / "moviro", std::filesystem::perms(0755));
  ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  // Made only after XDG_RUNTIME_DIR points at the folder prepared above.
  platform::PosixWindowMessages windows;
  platform::PosixNamedEvents events;
  registry_.SetBroken(true);

  // The second round meets the same failures again, and yet only two reasons may have been
  // reported in the end.
  for (int call = 0; call < 2; ++call) {
    std::string installPath = "/kept/";
    EXPECT_TRUE(StartCompanionIfNeeded(installPath, {&registry_, &windows, &events, &starter_}));
    // When the registry cannot be read, the caller's path is kept, and the command line below is
    // built from it.
    EXPECT_EQ(installPath, "/kept/");
    EXPECT_FALSE(SendAddDownload("http://x/a.swf", 2, windows));
    EXPECT_FALSE(PostRefresh(windows));
    EXPECT_EQ(
        windows.OpenWindow("TFormShowAllSwf",
                           [](const platform::WindowMessage&) { return platform::LRESULT{0}; }),
        nullptr);
  }
  EXPECT_EQ(starter_.CommandLines,
            (std::vector<std::string>{"/kept/moviro.exe -mini", "/kept/moviro.exe -mini"}));
  platform::SetFailureSink(std::move(previous));
  ::unsetenv("XDG_RUNTIME_DIR");
  std::filesystem::remove_all(dir);
  ASSERT_EQ(reasons.size(), 2u);
  EXPECT_EQ(reasons[0], "memory:1: broken registry");
  EXPECT_NE(reasons[1].find("is not a private folder of this user"), std::string::npos);
}

// A companion that stops answering costs one Save a single deadline, however
// many movies are ticked; what was delivered and why the rest was not is told.
TEST(CompanionLinkSave, HungCompanionCostsOneDeadlineForTheWholeSave) {
  testsupport::IsolatedUser user;
  // The child opens the window and then only pauses. It can be found but dispatches no message, so
  // a send to it runs into its deadline.
  testsupport::Child hung([] {
    platform::PosixWindowMessages windows;
    auto window = windows.OpenWindow(
        kMainWindowClass, [](const platform::WindowMessage&) { return platform::LRESULT{1}; });
    ::pause();
    return 0;
  });
  platform::PosixWindowMessages windows;
  // Without this wait the save could run before the window exists and fail for another reason,
  // that no companion is running.
  ASSERT_TRUE(WaitUntil([&] { return bool(windows.FindWindowA(kMainWindowClass)); }));
  const std::vector<std::string> urls(5, "http://x/a.swf");
  const auto start = std::chrono::steady_clock::now();
  const TSaveReport report = SendAddDownloads(urls, 2, windows, nullptr, 300);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(report.Delivered, 0u);
  EXPECT_EQ(report.Total, 5u);
  EXPECT_EQ(DescribeSaveReport(report),
            "no movie could be delivered: the companion application did not answer within 300 ms");
  // Five separate deadlines would add up to 1500 ms. Staying below that shows the records share
  // one, with room for a slow machine.
  EXPECT_LT(waited, std::chrono::milliseconds(5 * 300));
}

TEST_F(CompanionLinkDoubles, SaveReportCountsTheDeliveredRecords) {
  auto window = OpenMainWindow();
  TSaveReport report =
      SendAddDownloads({"http://x/a.swf", "http://x/b.swf"}, 7, windows_, &registry_);
  EXPECT_EQ(DescribeSaveReport(report), "the companion received 2 of 2 movies");
  EXPECT_EQ(records_.size(), 2u);
  // Closes the window, so the next save finds no companion. The registry holds no install path
  // either, and the report names both facts.
  window.reset();
  report = SendAddDownloads({"http://x/a.swf"}, 7, windows_, &registry_);
  EXPECT_EQ(DescribeSaveReport(report),
            "no movie could be delivered: the companion application is not running and no "
            "install path is registered (\"installpath\" under "
            "HKEY_CURRENT_USER\\SoftWare\\moviro)");
}

TEST_F(CompanionLinkDoubles, RunningCompanionIsLeftAlone) {
  auto window = OpenMainWindow();
  registry_.WriteString(HKCU, kInstallPathKey, kInstallPathValue, "/new/");
  std::string installPath = "/old/";
  EXPECT_FALSE(StartCompanionIfNeeded(installPath, Services()));
  // The path is refreshed from the registry even though the companion is running; no process is
  // started and no event is made.
  EXPECT_EQ(installPath, "/new/");
  EXPECT_TRUE(starter_.CommandLines.empty());
  EXPECT_TRUE(events_.Created().empty());
}

TEST_F(CompanionLinkDoubles, MissingCompanionIsStartedAndAwaited) {
  struct Case {
    const char* stored;  // nullptr: no value
    bool unwritable;     // the key can be neither opened nor made
    std::string previous;
    std::string commandLine;
  };
  // A readable key without the value replaces the previous path with an empty one, while a key
  // that cannot be opened or made leaves it alone. The path is joined to the program name as it
  // stands, so it must bring its own separator.
  const Case cases[] = {
      {"/opt/Mo viro/", false, "", "/opt/Mo viro/moviro.exe -mini"},
      {"C:\\Apps", false, "", "C:\\Appsmoviro.exe -mini"},  // no separator added
      {nullptr, false, "/old/", "moviro.exe -mini"},
      {nullptr, true, "/old/", "/old/moviro.exe -mini"},
  };
  for (const Case& c : cases) {
    platform::MemoryRegistry registry;
    if (c.stored) registry.WriteString(HKCU, kInstallPathKey, kInstallPathValue, c.stored);
    // Counted from the updates made so far, so the next one, making the key, is the first to fail.
    if (c.unwritable) registry.FailUpdatesFrom(registry.UpdateCount() + 1);
    platform::RecordingProcessStarter starter;
    std::vector<std::string> waitedOn;
    starter.OnStart = [&](const std::string&) {
      // The signal comes while the process is still being started, before the wait begins, as that
      // of a fast companion would.
      events_.Signal(kCreatingEventName);  // the companion signals once up
      return true;
    };
    // events_ is shared by the rounds, so each one installs a hook for its own waitedOn.
    events_.OnWait([&](const std::string& name) { waitedOn.push_back(name); });
    std::string installPath = c.previous;
    EXPECT_TRUE(StartCompanionIfNeeded(installPath, {&registry, &windows_, &events_, &starter}));
    EXPECT_EQ(starter.CommandLines, std::vector<std::string>{c.commandLine});
    EXPECT_EQ(starter.ShowCommands, std::vector<int>{platform::SW_SHOW});
    EXPECT_EQ(waitedOn, std::vector<std::string>{kCreatingEventName});
    EXPECT_FALSE(events_.IsOpen(kCreatingEventName));  // handle closed again
  }
}

TEST_F(CompanionLinkDoubles, RecordsGoToTheWindowFoundForEachOne) {
  EXPECT_FALSE(SendAddDownload("http://a/x.swf", 1, windows_));
  auto window = OpenMainWindow();
  // Two records must cost two lookups: the window handle is not kept from one send to the next.
  int finds = windows_.FindCount();
  EXPECT_TRUE(SendAddDownload("http://a/x.swf", 5, windows_));
  EXPECT_TRUE(SendAddDownload("", -1, windows_));
  EXPECT_EQ(windows_.FindCount(), finds + 2);
  // The send made before the window opened has left nothing behind to be delivered later.
  ASSERT_EQ(records_.size(), 2u);
  EXPECT_EQ(records_[0].size(), kAddDownloadRecordSize);
  EXPECT_EQ(DecodeAddDownloadRecord(records_[0])->UrlText(), "http://a/x.swf");
  EXPECT_EQ(DecodeAddDownloadRecord(records_[1])->CategoryId, -1);
  EXPECT_EQ(dwData_, (std::vector<uintptr_t>{0, 0}));
}

TEST_F(CompanionLinkDoubles, RefreshIsPostedOnlyToAnOpenWindow) {
  EXPECT_FALSE(PostRefresh(windows_));
  auto window = OpenMainWindow();
  EXPECT_TRUE(PostRefresh(windows_));
  EXPECT_TRUE(received_.empty());  // posted, not sent
  // The posted message stays queued until the window's owner dispatches it.
  window->DispatchPending();
  // Registering a name again gives the same id, so the test can ask for the number to compare
  // with.
  EXPECT_EQ(received_, std::vector<platform::UINT>{windows_.RegisterWindowMessageA("REF1")});
  EXPECT_EQ(RefreshMessage, received_[0]);
  EXPECT_EQ(RegisterRefreshMessage(windows_), RefreshMessage);
}

// The real platform services, with the test companion installed as
// "moviro.exe" in a folder whose name holds a blank.
class CompanionLinkProcesses : public ::testing::Test {
 protected:
  void SetUp() override {
    // The closing slash is needed because the program name is appended without a separator.
    installPath_ = user_.Dir() / "Install Dir/";
    std::filesystem::create_directories(installPath_);
    std::filesystem::copy_file(TEST_COMPANION_PATH, installPath_ + "moviro.exe");
    system_.Registry.WriteString(HKCU, kInstallPathKey, kInstallPathValue, installPath_);
  }
  // Asks open companion windows to close, then kills the logged processes, so that nothing
  // outlives the test.
  void TearDown() override {
    auto& windows = system_.Messages;
    while (platform::WindowHandle window = windows.FindWindowA(kMainWindowClass)) {
      windows.PostMessageA(window, platform::WM_CLOSE, 0, 0);
      // Waiting until the window is gone keeps the loop from finding the same one again; one that
      // does not close ends the loop and is left to the kill below.
      if (!WaitUntil([&] { return !windows.FindWindowA(kMainWindowClass); })) break;
    }
    // "start " is six characters long, so the process id begins at position 6; std::stoi stops at
    // the first character after the digits.
    for (const std::string& line : Lines("start ")) {
      ::kill(std::stoi(line.substr(6)), SIGKILL);  // in case one did not close
    }
  }

  // Reads the log afresh on each call, since the companion may have written to it in between, and
  // keeps the lines that begin with prefix.
  std::vector<std::string> Lines(const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream log(ReadFile(installPath_ + "received.log"));
    for (std::string line; std::getline(log, line);) {
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    }
    return lines;
  }
  // For effects that arrive some time after the call, such as posted messages. Sent messages are
  // logged before the call returns and need no wait.
  bool AwaitLines(const std::string& prefix, size_t count) {
    return WaitUntil([&] { return Lines(prefix).size() >= count; });
  }

  // Declared before the services, so it is in place when they are made and goes away only after
  // them.
  testsupport::IsolatedUser user_;
  const platform::Services system_ = platform::PosixServices(platform::IdleTimers());
  std::string installPath_;
};

TEST_F(CompanionLinkProcesses, StartsTheCompanionAndReturnsOnceItSignals) {
  std::string installPath;
  EXPECT_TRUE(StartCompanionIfNeeded(installPath, CompanionServicesOf(system_)));
  // The caller's path was empty and has been filled from the registry value written in SetUp.
  EXPECT_EQ(installPath, installPath_);
  // The signal comes after the window opens, so it must be there now.
  EXPECT_TRUE(system_.Messages.FindWindowA(kMainWindowClass));
  ASSERT_EQ(Lines("start ").size(), 1u);
  EXPECT_NE(Lines("start ")[0].find(" -mini"), std::string::npos);

  // Running now: nothing more is started.
  EXPECT_FALSE(StartCompanionIfNeeded(installPath, CompanionServicesOf(system_)));
  EXPECT_EQ(Lines("start ").size(), 1u);
}

TEST_F(CompanionLinkProcesses, SilentCompanionIsAwaitedForTheFullWait) {
  ::setenv("MOVIRO_TEST_COMPANION_SILENT", "1", 1);
  // The variable was set before the start so that the new process inherits it.
  std::string installPath;
  auto begin = std::chrono::steady_clock::now();
  // The result says that the companion was started, not that it signalled: it is true even when
  // the wait runs out.
  EXPECT_TRUE(StartCompanionIfNeeded(installPath, CompanionServicesOf(system_)));
  auto waited = std::chrono::steady_clock::now() - begin;
  ::unsetenv("MOVIRO_TEST_COMPANION_SILENT");
  // The 100 ms taken off allow for a wait that ends slightly early by this clock.
  EXPECT_GE(waited, std::chrono::milliseconds(kStartWaitMs - 100));
  EXPECT_TRUE(AwaitLines("ready", 1));
}

TEST_F(CompanionLinkProcesses, ReceiverDecodesEveryRecordByteForByte) {
  std::string installPath;
  ASSERT_TRUE(StartCompanionIfNeeded(installPath, CompanionServicesOf(system_)));
  struct Case {
    std::string url;
    int32_t categoryId;
  };
  std::string hundred, hundredOne;
  // Runs through printable characters from '!' to 'z' and starts over at index 90. Neighbours
  // differ, so a lost or shifted byte would show.
  for (int i = 0; i < 101; ++i) hundredOne += static_cast<char>('!' + i % 90);
  hundred = hundredOne.substr(0, 100);
  // An empty URL, one that just fits, one that is a byte too long, and one with a three-byte
  // character, along with the lowest id used and the highest possible one.
  const Case cases[] = {{"", -1}, {hundred, 0}, {hundredOne, 2147483647}, {"http://x/中.swf", 12}};
  for (const Case& c : cases) ASSERT_TRUE(SendAddDownload(c.url, c.categoryId, system_.Messages));
  // Sent synchronously: each is logged before its call returns.
  std::vector<std::string> adds = Lines("add ");
  ASSERT_EQ(adds.size(), std::size(cases));
  for (size_t i = 0; i < adds.size(); ++i) {
    // What should arrive. Only hundredOne is cut here, and it is plain ASCII, so cutting at byte
    // 100 splits no character.
    std::string sent = cases[i].url.substr(0, 100);
    AddDownloadBytes expected =
        EncodeAddDownloadRecord(TAddDownloadRecord::Make(sent, cases[i].categoryId));
    std::string urlHex, allHex;
    char item[3];
    // Read as unsigned, since a negative char would be widened and print more than two hex digits.
    for (unsigned char ch : sent) {
      std::snprintf(item, sizeof item, "%02x", ch);
      urlHex += item;
    }
    for (uint8_t b : expected) {
      std::snprintf(item, sizeof item, "%02x", b);
      allHex += item;
    }
    // A logged line holds the id, the URL in hex and then the whole record in hex; "-" stands in
    // for an empty URL so that the field is not lost.
    EXPECT_EQ(adds[i], "add " + std::to_string(cases[i].categoryId) + " " +
                           (urlHex.empty() ? "-" : urlHex) + " " + allHex);
  }
}

TEST_F(CompanionLinkProcesses, RefreshCrossesInBothDirections) {
  std::string installPath;
  ASSERT_TRUE(StartCompanionIfNeeded(installPath, CompanionServicesOf(system_)));
  EXPECT_TRUE(PostRefresh(system_.Messages));
  // The refresh is posted, so the call returns before the companion has handled it and the log has
  // to be waited for.
  EXPECT_TRUE(AwaitLines("ref1 0 0", 1));

  // The other way: the companion posts "ref1" to a window of ours.
  auto& windows = system_.Messages;
  std::vector<platform::WindowMessage> seen;
  auto ours = windows.OpenWindow("TFormShowAllSwf", [&](const platform::WindowMessage& m) {
    seen.push_back(m);
    return platform::LRESULT{0};
  });
  const std::string target = "TFormShowAllSwf";
  // The length leaves out the terminating null. The data points into target, which stays alive
  // during the synchronous send.
  platform::COPYDATASTRUCT command{kPostRefreshCommand, static_cast<uint32_t>(target.size()),
                                   target.data()};
  windows.SendMessageA(windows.FindWindowA(kMainWindowClass), platform::WM_COPYDATA, 0,
                       reinterpret_cast<platform::LPARAM>(&command));
  // The send returns only after the companion has handled the command, so its line can be read
  // without waiting.
  EXPECT_EQ(Lines("posted ").at(0), "posted TFormShowAllSwf 1");
  // The companion's post lies in our own queue, and the handler runs only when this call
  // dispatches it.
  ASSERT_GT(ours->WaitAndDispatch(10000), 0);
  ASSERT_EQ(seen.size(), 1u);
  // Both processes register the message by name and so get the same id.
  EXPECT_EQ(seen[0].Msg, RegisterRefreshMessage(windows));
  EXPECT_EQ(seen[0].wParam, 0u);
  EXPECT_EQ(seen[0].lParam, 0);
}

}  // namespace
}  // namespace companion
