// Where a platform service that answers a failure by its result (no window
// found, key not opened, event not created) leaves the reason, so that the
// user learns it once instead of the call ending. Thread-safe.
#pragma once

#include <functional>
#include <string>

namespace platform {

// Receives each distinct reason once per process.
using FailureSink = std::function<void(const std::string& reason)>;

// Replaces the sink and returns the previous one; an empty sink restores the
// default, which writes "moviromenu: <reason>" to the standard error stream.
FailureSink SetFailureSink(FailureSink sink);

// Hands the reason to the sink unless the same text was reported before.
void ReportFailure(const std::string& reason);

// Forgets the reasons reported so far (tests).
void ResetReportedFailures();

}  // namespace platform
