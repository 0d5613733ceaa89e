// The message texts of the store, in one table.
#pragma once

namespace store {

// The title of the notices the event logger shows.
inline constexpr char kEventLoggerTitle[] = "信息 (Moviro)";

}  // namespace store
