// The companion application link.
#include "companion/CompanionLink.h"

#include "companion/AddDownloadRecord.h"

namespace companion {

platform::UINT RefreshMessage = 0;

namespace {

// The install folder, or nullopt when the key can neither be opened nor made.
std::optional<std::string> TryReadInstallPath(platform::Registry& registry) {
  if (!registry.OpenKey(kInstallPathRoot, kInstallPathKey, true)) return std::nullopt;
  return registry.ReadString(kInstallPathRoot, kInstallPathKey, kInstallPathValue);
}

}  // namespace

CompanionServices CompanionServicesOf(const platform::Services& services) {
  return {&services.Registry, &services.Messages, &services.Events, &services.Processes};
}

std::string ReadInstallPath(platform::Registry& registry) {
  return TryReadInstallPath(registry).value_or("");
}

bool StartCompanionIfNeeded(std::string& installPath, const CompanionServices& services) {
  if (std::optional<std::string> path = TryReadInstallPath(*services.Registry)) {
    installPath = *path;
  }
  if (services.Windows->FindWindowA(kMainWindowClass)) return false;
  std::unique_ptr<platform::NamedEvent> creating =
      services.Events->CreateEventA(kCreatingEventName, true, false);
  // Neither the start nor the wait is judged: a companion that is slow or
  // missing only means the movies find no window later.
  services.Processes->WinExec(installPath + kProgramFileName + kProgramSwitches, platform::SW_SHOW);
  creating->WaitForSingleObject(kStartWaitMs);
  creating->CloseHandle();
  return true;
}

bool SendAddDownload(const std::string& url, int32_t categoryId,
                     platform::WindowMessages& windows) {
  AddDownloadBytes bytes = EncodeAddDownloadRecord(TAddDownloadRecord::Make(url, categoryId));
  platform::COPYDATASTRUCT copy;
  copy.dwData = 0;
  copy.cbData = static_cast<uint32_t>(bytes.size());
  copy.lpData = bytes.data();
  platform::WindowHandle window = windows.FindWindowA(kMainWindowClass);
  if (!window) return false;
  windows.SendMessageA(window, platform::WM_COPYDATA, 0, reinterpret_cast<platform::LPARAM>(&copy));
  return true;
}

platform::UINT RegisterRefreshMessage(platform::WindowMessages& windows) {
  RefreshMessage = windows.RegisterWindowMessageA(kRefreshMessageName);
  return RefreshMessage;
}

bool PostRefresh(platform::WindowMessages& windows) {
  // Registered afresh: the same number every time, and never the 0 of a
  // message not yet obtained.
  platform::UINT message = RegisterRefreshMessage(windows);
  platform::WindowHandle window = windows.FindWindowA(kMainWindowClass);
  if (!window) return false;
  return windows.PostMessageA(window, message, 0, 0);
}

}  // namespace companion
