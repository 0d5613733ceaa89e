// Notice popups of our own window class.
#include "window/win32/EventNotifier.h"

#include <memory>
#include <set>

#include "window/NoticePlace.h"

namespace window::win32 {

namespace {

// Shows short notices as topmost popups that paint themselves and go away on their own. ShowNotice
// picks a stack place, creates the window and hands it a heap-allocated TNotice through the
// window's user data. From then on NoticeProc is in charge: it paints from that record, destroys
// the window on a click or the timer, and frees record and place in WM_NCDESTROY. Both sides share
// the set in TakenSlots without a lock, so they must run on one thread.
constexpr UINT_PTR kLifeTimer = 1;

// What one popup needs for painting, plus the stack place it gives back at its end. Owned by the
// window once ShowNotice has stored it.
struct TNotice {
  std::wstring Title;
  std::wstring Text;
  int Slot = 0;
};

// The stack places the notices shown now hold.
std::set<int>& TakenSlots() {
  static std::set<int> taken;
  return taken;
}

LRESULT CALLBACK NoticeProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Null for the messages sent during CreateWindowExW, because the record is attached after it
  // returns; hence the tests below.
  auto* notice = reinterpret_cast<TNotice*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (msg) {
    case WM_MOUSEACTIVATE:
      // A click closes the notice without activating it.
      return MA_NOACTIVATE;
    case WM_LBUTTONDOWN:
    case WM_TIMER:
      // Destroying the window also ends its timer; the record is freed in WM_NCDESTROY.
      DestroyWindow(window);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      RECT rc;
      GetClientRect(window, &rc);
      HBRUSH ground = CreateSolidBrush(RGB(0xf4, 0xf7, 0xfc));
      FillRect(dc, &rc, ground);
      DeleteObject(ground);
      RECT band{0, 0, rc.right, 22};
      HBRUSH top = CreateSolidBrush(RGB(0x3a, 0x6e, 0xc8));
      FillRect(dc, &band, top);
      DeleteObject(top);
      SetBkMode(dc, TRANSPARENT);
      if (notice != nullptr) {
        LOGFONTW bold{};
        GetObjectW(MessageFont(), sizeof bold, &bold);
        bold.lfWeight = FW_BOLD;
        HFONT boldFont = CreateFontIndirectW(&bold);
        // The former font is kept because a font must not be deleted while it is selected: line by
        // line, old goes back in before boldFont is deleted.
        HGDIOBJ old = SelectObject(dc, boldFont);
        SetTextColor(dc, RGB(0xff, 0xff, 0xff));
        RECT title{8, 0, rc.right - 8, 22};
        DrawTextW(dc, notice->Title.c_str(), -1, &title,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        SelectObject(dc, MessageFont());
        SetTextColor(dc, RGB(0x20, 0x20, 0x20));
        RECT text{8, 28, rc.right - 8, rc.bottom - 6};
        DrawTextW(dc, notice->Text.c_str(), -1, &text,
                  DT_LEFT | DT_WORDBREAK | DT_NOPREFIX | DT_END_ELLIPSIS);
        SelectObject(dc, old);
        DeleteObject(boldFont);
      }
      // Drawn last, so that the border lies over the band and the ground. The stock brush is not
      // ours to delete.
      FrameRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
      EndPaint(window, &ps);
      return 0;
    }
    case WM_NCDESTROY:
      if (notice != nullptr) {
        // WM_NCDESTROY is the last message a window gets, so record and place are released here
        // however the window came to its end.
        TakenSlots().erase(notice->Slot);
        delete notice;
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      }
      return DefWindowProcW(window, msg, wParam, lParam);
    default:
      return DefWindowProcW(window, msg, wParam, lParam);
  }
}

}  // namespace

bool Win32EventNotifier::ShowNotice(const std::string& title, const std::string& text,
                                    const store::NoticeSettings& settings) {
  RegisterWindowClass(kNoticeClass, &NoticeProc, nullptr, nullptr, 0);
  // The whole screen stands in if the work area cannot be read.
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int slot =
      settings.CascadePopups ? FirstFreeNoticeSlot({TakenSlots().begin(), TakenSlots().end()}) : 0;
  const auto bounds =
      NoticeBounds({work.left, work.top, work.right - work.left, work.bottom - work.top}, slot,
                   settings.Width, settings.Height);
  // Nothing has been allocated or marked as taken yet, so there is nothing to undo.
  if (!bounds) return false;
  auto notice = std::make_unique<TNotice>();
  notice->Title = Widen(title);
  notice->Text = Widen(text);
  notice->Slot = slot;
  HWND window =
      CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kNoticeClass,
                      notice->Title.c_str(), WS_POPUP, bounds->Left, bounds->Top, settings.Width,
                      settings.Height, nullptr, nullptr, ModuleInstance(), nullptr);
  // The unique_ptr still owns the record here and frees it.
  if (window == nullptr) return false;
  // The window frees its notice when it goes.
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(notice.release()));
  // Marked once the window exists, so a failed creation leaves no place occupied.
  TakenSlots().insert(slot);
  // TimeOut is in seconds: 5 becomes 5000 milliseconds.
  SetTimer(window, kLifeTimer, static_cast<UINT>(settings.TimeOut) * 1000u, nullptr);
  ShowWindow(window, SW_SHOWNOACTIVATE);
  return true;
}

}  // namespace window::win32
