// The fixed date and time forms of filter texts ("12/31/1999", "1:30 PM",
// "12/31/1999 13:30:00"), read independently of the locale's own order, with
// two-digit years placed in the century window. Pure functions over a locale.
#pragma once

#include <string_view>

#include "platform/Locale.h"

namespace engine {

// Each reads the whole text (blanks around the parts aside); false when the
// text is not in the form. A date alone has Time 0; a time alone Date 0.
bool ScanFixedDate(std::string_view text, const platform::Locale& locale, platform::TimeStamp& out);
bool ScanFixedTime(std::string_view text, const platform::Locale& locale, platform::TimeStamp& out);
// A date followed by the end of the text or by a time.
bool ScanFixedDateTime(std::string_view text, const platform::Locale& locale,
                       platform::TimeStamp& out);

}  // namespace engine
