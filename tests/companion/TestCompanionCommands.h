// What the tests may ask of the test companion beyond the real protocol.
#pragma once

#include <cstdint>

namespace companion {

// dwData of a WM_COPYDATA asking the test companion to post "ref1" to the
// window class given as the data.
constexpr uintptr_t kPostRefreshCommand = 0x52454631;

}  // namespace companion
