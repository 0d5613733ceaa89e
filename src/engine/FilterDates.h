// The fixed date and time forms of filter texts ("12/31/1999", "1:30 PM",
// "12/31/1999 13:30:00"), read independently of the locale's own order, with
// two-digit years placed in the century window. Pure functions over a locale.
#pragma once

#include <string_view>

#include "framework/DateTime.h"
#include "platform/Locale.h"

namespace engine {

// The time stamp of a calendar date and time; false unless the date exists in
// the years 1 to 9999 and the time of day is valid.
bool TimeStampOf(const platform::LocalTime& t, framework::TTimeStamp& out);

// Each reads the whole text (blanks around the parts aside); false when the
// text is not in the form. A date alone has Time 0; a time alone Date 0.
bool ScanFixedDate(std::string_view text, const platform::Locale& locale,
                   framework::TTimeStamp& out);
bool ScanFixedTime(std::string_view text, const platform::Locale& locale,
                   framework::TTimeStamp& out);
// A date followed by the end of the text or by a time.
bool ScanFixedDateTime(std::string_view text, const platform::Locale& locale,
                       framework::TTimeStamp& out);

}  // namespace engine
