// A module for the loader tests: its start-up fails when asked to, and it counts the start-ups
// and shutdowns it has run in a counter the test reads through an export.
#include <cstdlib>

#include "platform/ComTypes.h"

namespace {
int attaches = 0;
int detaches = 0;
}  // namespace

extern "C" __attribute__((visibility("default"))) const char* MoviroModuleAttach() {
  ++attaches;
  const char* fail = std::getenv("MOVIRO_TEST_MODULE_FAIL");
  return fail && *fail ? "start-up refused" : nullptr;
}

extern "C" __attribute__((visibility("default"))) void MoviroModuleDetach() {
  ++detaches;
}

extern "C" __attribute__((visibility("default"))) platform::HRESULT DllCanUnloadNow() {
  return platform::S_FALSE;
}

extern "C" __attribute__((visibility("default"))) int* ComTestModuleCounters(int which) {
  return which == 0 ? &attaches : &detaches;
}
