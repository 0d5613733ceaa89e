// <windows.h> for the Win32 backend, without the macros that would rename this tree's own
// members (DeleteFile, CreateFile, ...), and the conversions at the system's boundary: texts
// are UTF-8 in the tree and UTF-16 in the wide entry points.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#undef DeleteFile
#undef CreateFile
#undef GetMessage
#undef SendMessage
#undef PostMessage

#include <string>
#include <string_view>

namespace platform::win32 {

// UTF-8 to the system's wide form; ill-formed bytes become U+FFFD.
std::wstring Widen(std::string_view text);
// The system's wide form to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Narrow(std::wstring_view text);
// The system's text for an error code, without the trailing line break.
std::string ErrorText(DWORD code);

}  // namespace platform::win32
