// Text forms of GUIDs and result-code checks.
#include <cstdio>

#include "base/Text.h"
#include "com/Automation.h"
#include "com/Messages.h"

namespace com {

// Turns GUIDs and failing result codes into text; CheckHresult puts the code into the message of
// the EComError it throws and lets success codes pass.
std::string GuidToString(const GUID& g) {
  // 38 characters of text plus the terminating null.
  char buf[39];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(g.Data1), static_cast<unsigned>(g.Data2),
                static_cast<unsigned>(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return buf;
}

void CheckHresult(HRESULT hr, std::string_view what) {
  if (Failed(hr)) {
    char code[16];
    // The unsigned cast prints a negative HRESULT as its eight-digit bit pattern.
    std::snprintf(code, sizeof code, "%08X", static_cast<unsigned>(hr));
    throw EComError(hr, base::FormatText(kCallFailed, {what, code}));
  }
}

}  // namespace com
