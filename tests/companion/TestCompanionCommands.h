// What the tests may ask of the test companion beyond the real protocol.
#pragma once

#include <cstdint>

namespace companion {

// dwData of a WM_COPYDATA asking the test companion to post "ref1" to the
// window class given as the data.
constexpr uintptr_t kPostRefreshCommand = 0x52454631;

// dwData of a WM_COPYDATA asking the test companion to change the category table of
// "moviro.dat" beside it (password MOVIRO_DB_PASSWORD, default "wkp") through the engine, as
// the companion application does, then to post "ref1" to a window class. The data is one of
//   add<TAB>id<TAB>parent id<TAB>name<TAB>path<TAB>window class
//   delete<TAB>id<TAB>window class
// and the log gets "category <add|delete> <id> ok" or "category error <message>".
constexpr uintptr_t kCategoryCommand = 0x43415447;

}  // namespace companion
