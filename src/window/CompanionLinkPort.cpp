// Companion port over the companion link.
#include "window/CompanionLinkPort.h"

#include "companion/CompanionLink.h"

namespace window {

void CompanionLinkPort::SendAddDownload(const std::string& url, std::int32_t categoryId) {
  companion::SendAddDownload(url, categoryId, windows_);
}

}  // namespace window
