// The link to the companion application: its install folder from the
// registry, finding and starting it, handing it movies to download and
// telling it that the category table changed. Runs on the caller's thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
// missing or the key cannot be opened (also when the registry file does not
// parse). A value that is no string throws platform::ERegistryException
// "Invalid data type for 'installpath'".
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

// How long one Save may wait on the companion for all of its records.
inline constexpr int kSaveTimeoutMs = 10000;

// What became of the records of one Save.
struct TSaveReport {
  std::size_t Delivered = 0;  // records the companion answered
  std::size_t Total = 0;      // records that were due
  std::string Reason;         // why the rest were not delivered; "" when all were
};

// Sends each movie as SendAddDownload does (the window looked up for each),
// all within one overall deadline of timeoutMs: a companion that stops
// answering costs the Save at most that long. `registry` (may be null) tells
// a missing companion from a missing install path in the reason.
TSaveReport SendAddDownloads(const std::vector<std::string>& urls, int32_t categoryId,
                             platform::WindowMessages& windows, platform::Registry* registry,
                             int timeoutMs = kSaveTimeoutMs);

// One line for the user: "the companion received 2 of 3 movies" or
// "no movie could be delivered: <reason>".
std::string DescribeSaveReport(const TSaveReport& report);

// The registered number of "ref1", as last obtained by RegisterRefreshMessage
// or PostRefresh; 0 before.
extern platform::UINT RefreshMessage;

// Sets RefreshMessage := RegisterWindowMessageA("ref1") and returns it.
platform::UINT RegisterRefreshMessage(platform::WindowMessages& windows);

// Posts "ref1" (wParam 0, lParam 0) to the companion's main window without
// waiting; false when no main window exists or "ref1" has no number (nothing
// is posted).
bool PostRefresh(platform::WindowMessages& windows);

}  // namespace companion
