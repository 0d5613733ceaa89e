// The engine's database error: every refusal of the engine carries one of its
// fixed message texts, with the name concerned filled in where the text has "%s".
// The error type is the dataset framework's, so callers catch one type.
#pragma once

#include "framework/DBErrors.h"

namespace engine {

using framework::DatabaseError;
using framework::DatabaseErrorFmt;
using framework::EDatabaseError;
using framework::FormatMessage;

}  // namespace engine
