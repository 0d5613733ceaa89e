// TEventLogger: short notices to the user (a title, a text, a life of a few seconds) that do
// not take the focus. The desktop side is a Notifier handed in, so the store stays free of any
// user-interface toolkit. Used on the user-interface thread only.
#pragma once

#include <memory>
#include <string>

#include "store/Messages.h"

namespace store {

// How a notice looks and lives; the logger's fixed settings.
struct NoticeSettings {
  int TimeOut = 10;  // seconds before it leaves by itself
  int Width = 300;   // pixels, when the notice is a window of its own
  int Height = 80;
  bool CascadePopups = true;  // further notices stack beside the ones still shown
  bool AllowScroll = true;    // slides in and out
  bool TextIsHyperlink = false;
};

// Shows notices on the desktop. Returns at once; false when the notice could not be shown
// (no room left for another one).
class Notifier {
 public:
  virtual ~Notifier() = default;
  virtual bool ShowNotice(const std::string& title, const std::string& text,
                          const NoticeSettings& settings) = 0;
};

class TEventLogger {
 public:
  // Takes ownership of the notifier.
  explicit TEventLogger(std::unique_ptr<Notifier> popUp);
  // Shows text under the logger's title; whether it could be shown is not looked at.
  void LogEvent(const std::string& text);
  const NoticeSettings& Settings() const { return settings_; }

 private:
  std::unique_ptr<Notifier> PopUp;
  NoticeSettings settings_;
};

}  // namespace store
