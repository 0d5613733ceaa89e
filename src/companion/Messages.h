// The message texts of the companion link, in one table; "%s" is filled in with
// base::FormatText.
#pragma once

#include <string_view>

namespace companion {

// What became of the records of one Save.
inline constexpr std::string_view kCompanionReceived = "the companion received %s of %s %s";
inline constexpr std::string_view kMovie = "movie";
inline constexpr std::string_view kMovies = "movies";
inline constexpr std::string_view kRestNotDelivered = "; the rest could not be delivered: %s";
inline constexpr std::string_view kNothingDelivered = "no movie could be delivered: %s";
inline constexpr std::string_view kCompanionNotRunning = "the companion application is not running";
inline constexpr std::string_view kNoInstallPath =
    " and no install path is registered (\"installpath\" under "
    "HKEY_CURRENT_USER\\SoftWare\\moviro)";
inline constexpr std::string_view kCompanionDidNotAnswer =
    "the companion application did not answer within %s";

}  // namespace companion
