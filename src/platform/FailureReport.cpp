// The process-wide failure sink.
#include "platform/FailureReport.h"

#include <cstdio>
#include <mutex>
#include <set>

namespace platform {
namespace {

// Guards both sink and reported.
std::mutex mutex;
FailureSink sink;
std::set<std::string> reported;

void WriteToStandardError(const std::string& reason) {
  std::fprintf(stderr, "moviromenu: %s\n", reason.c_str());
  std::fflush(stderr);
}

}  // namespace

FailureSink SetFailureSink(FailureSink next) {
  std::lock_guard<std::mutex> lock(mutex);
  FailureSink previous = std::move(sink);
  sink = std::move(next);
  return previous;
}

void ReportFailure(const std::string& reason) {
  FailureSink target;
  {
    std::lock_guard<std::mutex> lock(mutex);
    // Recording the text before delivery lets just one of several threads reporting the same
    // reason go on.
    if (!reported.insert(reason).second) return;
    target = sink;
  }
  // The copy is called with the mutex released, so a sink may itself call ReportFailure or
  // SetFailureSink without deadlock.
  if (target)
    target(reason);
  else
    WriteToStandardError(reason);
}

void ResetReportedFailures() {
  std::lock_guard<std::mutex> lock(mutex);
  reported.clear();
}

}  // namespace platform
