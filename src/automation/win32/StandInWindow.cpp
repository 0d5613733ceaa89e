// The stand-in Flash list window.
#include "automation/win32/StandInWindow.h"

#include <charconv>
#include <string>
#include <vector>

#include "companion/CompanionLink.h"

namespace automation {

namespace {

// The 1-based numbers of "1,3" (or every movie for "all") that name a listed movie.
std::vector<bool> Ticked(const std::string& tick, std::size_t count) {
  // For "all" every flag starts true and the loop is skipped; otherwise every flag starts false.
  std::vector<bool> ticked(count, tick == "all");
  std::size_t start = 0;
  // With "1,3" and three movies, the first pass reads 1 and sets index 0, the second starts at
  // offset 2 and sets index 2, and start then becomes 4, which ends the loop.
  while (tick != "all" && start < tick.size()) {
    std::size_t end = tick.find(',', start);
    if (end == std::string::npos) end = tick.size();
    int number = 0;
    const auto parsed = std::from_chars(tick.data() + start, tick.data() + end, number);
    // Pieces that are empty, not numeric or out of range are skipped, such as 0, or 4 of three
    // movies. A blank after the comma also voids its piece, since from_chars skips no white space.
    if (parsed.ec == std::errc() && number >= 1 && static_cast<std::size_t>(number) <= count)
      ticked[static_cast<std::size_t>(number - 1)] = true;
    start = end + 1;
  }
  return ticked;
}

// The category a script picked by its id; -1 (no node selected) otherwise.
std::int32_t ChosenCategory(const std::string& category) {
  // from_chars leaves the value alone when it finds no number, so "abc" still gives -1 while "12"
  // gives 12.
  std::int32_t id = -1;
  if (!category.empty()) std::from_chars(category.data(), category.data() + category.size(), id);
  return id;
}

class StandInWindow : public FlashListWindow {
 public:
  // Only a reference to the platform services is kept, so they must outlive the window.
  explicit StandInWindow(const FlashListWindowSetup& setup)
      : platform_(setup.Platform), script_(setup.Script), saveReport_(setup.SaveReport) {}

  void SetFlashsInWeb(const std::vector<std::string>& urls) override { urls_ = urls; }
  void BuildFlashItems() override {}
  void ShowModal() override {
    if (!script_) return;
    const WindowScriptSettings& script = *script_;
    if (script.OnShown) {
      const std::string status = std::to_string(urls_.size()) + " Flash";
      std::vector<const char*> pointers;
      // These pointers borrow from urls_, so a host that wants the addresses after OnShown returns
      // must copy them.
      for (const std::string& url : urls_) pointers.push_back(url.c_str());
      script.OnShown(script.Context, status.c_str(), pointers.data(),
                     static_cast<int>(pointers.size()));
    }
    if (!script.Save) return;
    const std::vector<bool> ticked = Ticked(script.Tick, urls_.size());
    std::vector<std::string> chosen;
    // Movies are sent in list order, not in the order ticked: "3,1" sends the first and then the
    // third, and a number given twice sends its movie once.
    for (std::size_t k = 0; k < urls_.size(); ++k)
      if (ticked[k]) chosen.push_back(urls_[k]);
    if (chosen.empty()) return;  // nothing to save: Save acts as Close
    const companion::TSaveReport report = companion::SendAddDownloads(
        chosen, ChosenCategory(script.Category), platform_.Messages, &platform_.Registry);
    // Reached only after a send, so a run that ticks nothing produces no report.
    if (saveReport_) saveReport_(companion::DescribeSaveReport(report));
  }

 private:
  const platform::Services& platform_;
  std::optional<WindowScriptSettings> script_;
  std::function<void(const std::string&)> saveReport_;
  std::vector<std::string> urls_;
};

}  // namespace

std::unique_ptr<FlashListWindow> CreateStandInWindow(const FlashListWindowSetup& setup) {
  return std::make_unique<StandInWindow>(setup);
}

}  // namespace automation
