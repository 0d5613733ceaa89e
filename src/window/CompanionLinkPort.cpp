// Companion port over the companion link.
#include "window/CompanionLinkPort.h"

namespace window {

void CompanionLinkPort::SendAddDownloads(const std::vector<std::string>& urls,
                                         std::int32_t categoryId) {
  lastReport_ = companion::SendAddDownloads(urls, categoryId, windows_, registry_);
  if (OnSaved) OnSaved(*lastReport_);
}

}  // namespace window
