// The window's companion port over the companion link: one WM_COPYDATA
// add-download record per movie to the companion's main window.
#pragma once

#include "window/WindowServices.h"

namespace platform {
class WindowMessages;
}

namespace window {

class CompanionLinkPort : public ICompanionPort {
 public:
  // windows must outlive the port.
  explicit CompanionLinkPort(platform::WindowMessages& windows) : windows_(windows) {}
  // Not delivered (and not reported) when no companion main window exists.
  void SendAddDownload(const std::string& url, std::int32_t categoryId) override;

 private:
  platform::WindowMessages& windows_;
};

}  // namespace window
