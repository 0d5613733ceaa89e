// What the native views share: <windows.h> and comctl32 with this tree's macro rules, texts
// across the boundary, the window font, child controls at design positions, the modal loop,
// the bevel and panel controls, the tree pictures as an image list, and client-area pictures
// written to files. User-interface thread only.
#pragma once

// The tree's headers that use names <windows.h> makes into macros (WAIT_TIMEOUT, HKEY_...,
// WM_...) come before it.
#include "companion/CompanionLink.h"
#include "platform/Services.h"
#include "platform/WindowMessages.h"
#include "platform/win32/Win32Api.h"

#include <commctrl.h>

#include <functional>
#include <string>
#include <string_view>

#include "window/TreeImages.h"

namespace window::win32 {

using platform::win32::Narrow;
using platform::win32::Widen;

// UTF-8 to the system's ANSI code page (unmappable characters become the code page's default).
std::string ToAnsi(std::string_view utf8);
// The system's ANSI code page to UTF-8.
std::string FromAnsi(std::string_view ansi);

// The module or program the views are part of: where their window classes are registered.
HINSTANCE ModuleInstance();
// Registers comctl32's tree view, tool tips and the like once.
void InitCommonControlsOnce();

// The windows' design font: "宋体" at a height of -12 (a substitute where it is missing).
HFONT WindowFont();
// The system's message font (non-client metrics).
HFONT MessageFont();

// The text of a window, in UTF-8.
std::string GetText(HWND window);
void SetText(HWND window, std::string_view text);
// The client size text needs in the font of window.
SIZE TextExtent(HWND window, std::string_view text);

// A child control of class at its design bounds with the font set; raises std::runtime_error
// when the system refuses it.
HWND CreateChild(HWND parent, const wchar_t* className, std::string_view text, DWORD style,
                 int left, int top, int width, int height, int id = 0, DWORD exStyle = 0,
                 HFONT font = nullptr, void* param = nullptr);

// Window class names of the plain controls drawn here.
inline constexpr const wchar_t* kBevelClass = L"TMoviroBevel";
inline constexpr const wchar_t* kPanelClass = L"TMoviroPanel";
// A bevel control's styles: a line along its bottom edge or a lowered frame; a panel's:
// raised inner and lowered outer edges.
inline constexpr DWORD kBevelBottomLine = 0x0001;
inline constexpr DWORD kBevelLoweredFrame = 0x0002;
inline constexpr DWORD kBevelEtchedFrame = 0x0004;
// Registers the bevel and the panel window classes once.
void RegisterPlainControls();

// A window procedure that forwards to Member of the object whose pointer travels in
// CREATESTRUCT's lpCreateParams and then lives in GWLP_USERDATA.
template <typename T, LRESULT (T::*Member)(HWND, UINT, WPARAM, LPARAM)>
LRESULT CALLBACK MemberProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<T*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, msg, wParam, lParam);
  return (self->*Member)(window, msg, wParam, lParam);
}

// Presses an enabled button as a click would (a disabled one ignores it).
void Click(HWND button);
// Whether a check box is ticked, and ticking it.
bool Checked(HWND box);
void SetChecked(HWND box, bool checked);

// Registers a window class of this module once.
void RegisterWindowClass(const wchar_t* name, WNDPROC procedure, HBRUSH background,
                         HICON icon = nullptr, UINT style = CS_DBLCLKS);
// Unregisters every class the views registered; for the module's shutdown, once no view's
// window is left (the system keeps a module's classes, with their procedures, after it is
// unloaded).
void UnregisterWindowClasses();

// The size of the whole window whose client area is width x height with these styles.
SIZE OuterSize(int width, int height, DWORD style, DWORD exStyle, bool menu = false);
// The top-left corner that centres a window of size on the primary work area.
POINT CentredOnWorkArea(SIZE size);

// Runs the thread's message loop for window until done is set or the window is destroyed;
// owner (may be null) is disabled meanwhile. Dialog keys (Tab, Enter, Esc) go to window.
// filter, when given, sees each message first and returns true to take it.
void RunModalLoop(HWND window, HWND owner, const bool& done,
                  const std::function<bool(MSG&)>& filter = {});
// Handles the messages waiting for the thread without blocking.
void PumpMessages();

// The tree pictures as a 16 x 16 image list with a mask (the caller destroys it).
HIMAGELIST MakeTreeImageList();
// One picture as a bitmap on the menu colour (the caller deletes it).
HBITMAP MakePictureBitmap(int index, COLORREF ground);
// The window's icon drawn from the root picture (the caller destroys it).
HICON MakeTreeIcon(int index);

// Copies window's client area as it shows on screen into a 24-bit BMP file; false when it
// cannot be read or written.
bool SaveClientAreaBmp(HWND window, const std::string& path);

}  // namespace window::win32
