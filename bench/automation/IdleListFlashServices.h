// A ListFlashServices double that does nothing: no page scan, no notices, and
// windows that neither show nor wait, so that only the call path of the
// ListFlash methods runs (benchmarks, fuzzing).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "automation/ListFlashServices.h"

namespace automation {

class IdleListFlashServices : public ListFlashServices {
 public:
  // companionStarts: what StartCompanionIfNeeded answers (true takes the
  // methods through their notice path as well).
  explicit IdleListFlashServices(bool companionStarts) : companionStarts_(companionStarts) {}

  bool StartCompanionIfNeeded() override { return companionStarts_; }
  void ScanDocument(com::IDispatch*, scan::TFlashUrls&) override {}
  std::unique_ptr<FlashListWindow> CreateFlashListWindow() override {
    return std::make_unique<IdleWindow>();
  }
  void LogEvent(const std::string&) override {}

 private:
  class IdleWindow : public FlashListWindow {
   public:
    void SetFlashsInWeb(const std::vector<std::string>&) override {}
    void BuildFlashItems() override {}
    void ShowModal() override {}
  };

  bool companionStarts_;
};

}  // namespace automation
