// The event logger over an injected notifier.
#include "store/EventLogger.h"

namespace store {

TEventLogger::TEventLogger(std::unique_ptr<Notifier> popUp) : PopUp(std::move(popUp)) {}

void TEventLogger::LogEvent(const std::string& text) {
  if (PopUp) PopUp->ShowNotice(kEventLoggerTitle, text, settings_);
}

}  // namespace store
