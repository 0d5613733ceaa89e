// The event logger's notices on Windows: a small borderless, always-on-top popup near the
// corner of the work area that does not take the focus, stacked above the notices still shown,
// and gone after its time-out or at a click. User-interface thread only; the popups live on
// with the thread's message loop.
#pragma once

#include <string>

#include "store/EventLogger.h"
#include "window/win32/Win32Ui.h"

namespace window::win32 {

inline constexpr const wchar_t* kNoticeClass = L"TMoviroNotice";

class Win32EventNotifier : public store::Notifier {
 public:
  // False when no room is left on the work area for another stacked notice.
  bool ShowNotice(const std::string& title, const std::string& text,
                  const store::NoticeSettings& settings) override;
};

}  // namespace window::win32
