// The link to the companion application: its install folder from the
// registry, finding and starting it, handing it movies to download and
// telling it that the category table changed. Runs on the caller's thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/NamedEvent.h"
#include "platform/ProcessStart.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "platform/WindowMessages.h"

namespace companion {

inline constexpr char kMainWindowClass[] = "TMoviroMainForm";
inline constexpr char kCreatingEventName[] = "MoviroCreating";
inline constexpr char kProgramFileName[] = "moviro.exe";
inline constexpr char kProgramSwitches[] = " -mini";
inline constexpr char kRefreshMessageName[] = "ref1";
inline constexpr platform::RootKey kInstallPathRoot = platform::RootKey::HKEY_CURRENT_USER;
inline constexpr char kInstallPathKey[] = "\\SoftWare\\moviro\\";
inline constexpr char kInstallPathValue[] = "installpath";
// How long StartCompanionIfNeeded waits for the started companion to signal.
inline constexpr int kStartWaitMs = 3000;

// The platform services the link uses; none is owned, none may be null.
struct CompanionServices {
  platform::Registry* Registry;
  platform::WindowMessages* Windows;
  platform::NamedEvents* Events;
  platform::ProcessStarter* Processes;
};

// The link's part of the process's services.
CompanionServices CompanionServicesOf(const platform::Services& services);

// The install folder from "installpath" under HKEY_CURRENT_USER
// "\SoftWare\moviro\" (the key is created when missing); "" when the value is
// missing or the key cannot be opened. A value that is no string throws
// platform::ERegistryException "Invalid data type for 'installpath'"; a
// registry file that does not parse throws too.
std::string ReadInstallPath(platform::Registry& registry);

// Reads `installPath` afresh (kept when the key cannot be opened); when no
// companion main window exists, starts installPath + "moviro.exe -mini" and
// waits up to 3000 ms for it to signal "MoviroCreating". True when it started
// the companion (whatever the start's outcome).
bool StartCompanionIfNeeded(std::string& installPath, const CompanionServices& services);

// Sends one movie to the companion's main window (looked up for every call)
// as a WM_COPYDATA add-download record, and waits for it to be handled.
// False when no main window was found (nothing is delivered).
bool SendAddDownload(const std::string& url, int32_t categoryId, platform::WindowMessages& windows);

// The registered number of "ref1", as last obtained by RegisterRefreshMessage
// or PostRefresh; 0 before.
extern platform::UINT RefreshMessage;

// Sets RefreshMessage := RegisterWindowMessageA("ref1") and returns it.
platform::UINT RegisterRefreshMessage(platform::WindowMessages& windows);

// Posts "ref1" (wParam 0, lParam 0) to the companion's main window without
// waiting; false when no main window exists (nothing is posted).
bool PostRefresh(platform::WindowMessages& windows);

}  // namespace companion
