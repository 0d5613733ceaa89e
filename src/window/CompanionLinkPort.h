// The window's companion port over the companion link: one WM_COPYDATA
// add-download record per movie to the companion's main window, all of a
// Save within one overall deadline.
#pragma once

#include <functional>

#include "companion/CompanionLink.h"
#include "window/WindowServices.h"

namespace platform {
class Registry;
class WindowMessages;
}  // namespace platform

namespace window {

class CompanionLinkPort : public ICompanionPort {
 public:
  // windows (and registry, which may be null) must outlive the port.
  explicit CompanionLinkPort(platform::WindowMessages& windows,
                             platform::Registry* registry = nullptr)
      : windows_(windows), registry_(registry) {}
  // Not delivered when no companion main window exists; the outcome goes to
  // LastReport and to the OnSaved handler.
  void SendAddDownloads(const std::vector<std::string>& urls, std::int32_t categoryId) override;

  // The outcome of the last Save that had movies to send, none before.
  const std::optional<companion::TSaveReport>& LastReport() const { return lastReport_; }
  std::function<void(const companion::TSaveReport&)> OnSaved;

 private:
  platform::WindowMessages& windows_;
  platform::Registry* registry_;
  std::optional<companion::TSaveReport> lastReport_;
};

}  // namespace window
