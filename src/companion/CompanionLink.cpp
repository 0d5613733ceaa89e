// The companion application link.
#include "companion/CompanionLink.h"

#include "base/Text.h"
#include "companion/AddDownloadRecord.h"
#include "companion/Messages.h"

#include <chrono>

namespace companion {

// Finds the companion application by its main window class, starts it when that window is missing,
// and passes it downloads and refresh requests as window messages. URLs travel as fixed-size
// records in WM_COPYDATA, singly or as a batch under one time limit, and the batch's report can be
// put into words. RefreshMessage is shared state that stays 0 until RegisterRefreshMessage runs;
// PostRefresh makes that call itself.
platform::UINT RefreshMessage = 0;

namespace {

// The install folder, or nullopt when the key can neither be opened nor made.
std::optional<std::string> TryReadInstallPath(platform::Registry& registry) {
  if (!registry.OpenKey(kInstallPathRoot, kInstallPathKey, true)) return std::nullopt;
  return registry.ReadString(kInstallPathRoot, kInstallPathKey, kInstallPathValue);
}

// Whole seconds are shown as seconds, anything else in milliseconds: 5000 gives "5 s", 1500 gives
// "1500 ms".
std::string Duration(int ms) {
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

}  // namespace

CompanionServices CompanionServicesOf(const platform::Services& services) {
  return {&services.Registry, &services.Messages, &services.Events, &services.Processes};
}

std::string ReadInstallPath(platform::Registry& registry) {
  return TryReadInstallPath(registry).value_or("");
}

bool StartCompanionIfNeeded(std::string& installPath, const CompanionServices& services) {
  // When the key is unavailable, the caller's installPath stays as it was and is used for the
  // start below. The path is refreshed even if the companion already runs.
  if (std::optional<std::string> path = TryReadInstallPath(*services.Registry)) {
    installPath = *path;
  }
  if (services.Windows->FindWindowA(kMainWindowClass)) return false;
  // Created before the program starts, so a signal given before the wait begins still ends it.
  std::unique_ptr<platform::NamedEvent> creating =
      services.Events->CreateEventA(kCreatingEventName, true, false);
  // Neither the start nor the wait is judged: a companion that is slow or
  // missing only means the movies find no window later. Without the event
  // there is nothing to wait on.
  services.Processes->WinExec(installPath + kProgramFileName + kProgramSwitches, platform::SW_SHOW);
  if (creating) {
    creating->WaitForSingleObject(kStartWaitMs);
    creating->CloseHandle();
  }
  // True means that a start was attempted, not that the companion is running.
  return true;
}

bool SendAddDownload(const std::string& url, int32_t categoryId,
                     platform::WindowMessages& windows) {
  AddDownloadBytes bytes =
      EncodeAddDownloadRecord(TAddDownloadRecord::MakeInSystemCodePage(url, categoryId));
  platform::COPYDATASTRUCT copy;
  copy.dwData = 0;
  copy.cbData = static_cast<uint32_t>(bytes.size());
  copy.lpData = bytes.data();
  platform::WindowHandle window = windows.FindWindowA(kMainWindowClass);
  if (!window) return false;
  // SendMessageA returns only after the window has handled the message, so the local copy and
  // bytes outlive their use. The window's answer is not examined.
  windows.SendMessageA(window, platform::WM_COPYDATA, 0, reinterpret_cast<platform::LPARAM>(&copy));
  return true;
}

TSaveReport SendAddDownloads(const std::vector<std::string>& urls, int32_t categoryId,
                             platform::WindowMessages& windows, platform::Registry* registry,
                             int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  // One deadline covers the whole batch: with 5000 ms, if the first URL takes 3200 ms, the rest
  // share 1800 ms.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  TSaveReport report;
  report.Total = urls.size();
  for (const std::string& url : urls) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      report.Reason = base::FormatText(kCompanionDidNotAnswer, {Duration(timeoutMs)});
      break;
    }
    // Looked up again for each URL, since the companion may close partway through the batch.
    platform::WindowHandle window = windows.FindWindowA(kMainWindowClass);
    if (!window) {
      report.Reason = std::string(kCompanionNotRunning);
      if (registry && ReadInstallPath(*registry).empty()) report.Reason += kNoInstallPath;
      break;
    }
    AddDownloadBytes bytes =
        EncodeAddDownloadRecord(TAddDownloadRecord::MakeInSystemCodePage(url, categoryId));
    platform::COPYDATASTRUCT copy;
    copy.cbData = static_cast<uint32_t>(bytes.size());
    copy.lpData = bytes.data();
    // Waits at most the time left, but the reason below names the full limit the caller set.
    if (!windows.SendMessageTimeoutA(window, platform::WM_COPYDATA, 0,
                                     reinterpret_cast<platform::LPARAM>(&copy),
                                     static_cast<int>(left), nullptr)) {
      report.Reason = base::FormatText(kCompanionDidNotAnswer, {Duration(timeoutMs)});
      break;
    }
    // Counts a message once the window has handled it in time. The loop stops at the first
    // failure, so the delivered URLs are the first Delivered entries of urls.
    ++report.Delivered;
  }
  return report;
}

std::string DescribeSaveReport(const TSaveReport& report) {
  // An empty batch is no failure: with Total 0 the text below reports 0 of 0.
  if (report.Delivered == 0 && report.Total > 0)
    return base::FormatText(kNothingDelivered, {report.Reason});
  std::string text = base::FormatText(
      kCompanionReceived, {std::to_string(report.Delivered), std::to_string(report.Total),
                           report.Total == 1 ? kMovie : kMovies});
  if (!report.Reason.empty()) text += base::FormatText(kRestNotDelivered, {report.Reason});
  return text;
}

platform::UINT RegisterRefreshMessage(platform::WindowMessages& windows) {
  RefreshMessage = windows.RegisterWindowMessageA(kRefreshMessageName);
  return RefreshMessage;
}

bool PostRefresh(platform::WindowMessages& windows) {
  // Registered afresh: the same number every time, and never the 0 of a
  // message not yet obtained.
  platform::UINT message = RegisterRefreshMessage(windows);
  if (message == 0) return false;
  platform::WindowHandle window = windows.FindWindowA(kMainWindowClass);
  if (!window) return false;
  // Posting does not wait, so true means only that the message was queued.
  return windows.PostMessageA(window, message, 0, 0);
}

}  // namespace companion
