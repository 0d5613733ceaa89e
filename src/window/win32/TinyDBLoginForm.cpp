// The native database login dialog.
#include "window/win32/TinyDBLoginForm.h"

#include <stdexcept>

namespace window::win32 {

namespace {

// Asks for a database password in a modal Win32 dialog. TWin32LoginPrompt::Execute builds a form
// for each request, runs ShowModal and copies the password out before the form is destroyed.
// Procedure answers OK, Cancel and the close box by setting accepted_ and done_; done_ ends the
// modal loop and accepted_ becomes its result. The window itself lives until the destructor, so
// the password box can still be read after the loop.
constexpr const wchar_t* kLoginClass = L"TTinyDBLoginForm";
constexpr DWORD kLoginStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kLoginExStyle = WS_EX_DLGMODALFRAME;
constexpr UINT kShownMessage = WM_APP + 2;

}  // namespace

TTinyDBLoginForm::TTinyDBLoginForm(const std::string& fileName, HWND owner) : owner_(owner) {
  InitCommonControlsOnce();
  RegisterPlainControls();
  RegisterWindowClass(kLoginClass, &MemberProc<TTinyDBLoginForm, &TTinyDBLoginForm::Procedure>,
                      reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  const POINT at = CentredOnWorkArea({kWidth, kHeight});
  TinyDBLoginForm =
      CreateWindowExW(kLoginExStyle, kLoginClass, Widen("数据库登录").c_str(), kLoginStyle, at.x,
                      at.y, kWidth, kHeight, owner, nullptr, ModuleInstance(), this);
  if (TinyDBLoginForm == nullptr)
    throw std::runtime_error("cannot create the login dialog: " +
                             platform::win32::ErrorText(GetLastError()));
  HFONT font = MessageFont();
  SendMessageW(TinyDBLoginForm, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  RECT client;
  GetClientRect(TinyDBLoginForm, &client);
  // Leaves 8 pixels on either side of the panel.
  const int panelWidth = client.right - 16;
  // The panel's edges: raised inside, lowered outside, two pixels in all.
  BackPanel = CreateChild(TinyDBLoginForm, kPanelClass, "", WS_VISIBLE | kBevelEtchedFrame, 8, 8,
                          panelWidth, 75, 0, 0, font);
  // Takes off the two-pixel edge on both sides. With a client width of 275 the panel is 259 wide
  // and 255 inside; the edit boxes are then 157 wide and run from 86 to 243, leaving 12 pixels at
  // the right, as at the left of the labels.
  const int panelClient = panelWidth - 4;
  DatabaseLabel = CreateChild(BackPanel, L"STATIC", "数据库：", WS_VISIBLE | SS_LEFT, 12, 15, 70,
                              16, 0, 0, font);
  PasswordLabel =
      CreateChild(BackPanel, L"STATIC", "密码：", WS_VISIBLE | SS_LEFT, 12, 45, 70, 16, 0, 0, font);
  // The password box comes first in the tab order; the database box has no tab stop.
  PasswordEdit =
      CreateChild(BackPanel, L"EDIT", "", WS_VISIBLE | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL,
                  86, 42, panelClient - 98, 21, 0, WS_EX_CLIENTEDGE, font);
  SendMessageW(PasswordEdit, EM_SETPASSWORDCHAR, L'*', 0);
  DatabaseEdit =
      CreateChild(BackPanel, L"EDIT", fileName, WS_VISIBLE | ES_READONLY | ES_AUTOHSCROLL, 86, 12,
                  panelClient - 98, 21, 0, WS_EX_CLIENTEDGE, font);
  OkButton =
      CreateChild(TinyDBLoginForm, L"BUTTON", "&OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                  109, 94, 75, 25, IDOK, 0, font);
  CancelButton =
      CreateChild(TinyDBLoginForm, L"BUTTON", "&Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                  191, 94, 75, 25, IDCANCEL, 0, font);
}

TTinyDBLoginForm::~TTinyDBLoginForm() {
  if (IsWindow(TinyDBLoginForm)) {
    // Detaches the object first, so that messages sent during destruction do not reach it.
    SetWindowLongPtrW(TinyDBLoginForm, GWLP_USERDATA, 0);
    DestroyWindow(TinyDBLoginForm);
  }
}

bool TTinyDBLoginForm::ShowModal() {
  // Both flags are reset, so the same form can be shown again and an earlier OK does not count.
  done_ = false;
  accepted_ = false;
  ShowWindow(TinyDBLoginForm, SW_SHOW);
  SetForegroundWindow(TinyDBLoginForm);
  SetFocus(PasswordEdit);
  // Posted rather than sent: it waits in the queue until the modal loop runs, so OnShow is called
  // inside that loop and can end it.
  PostMessageW(TinyDBLoginForm, kShownMessage, 0, 0);
  RunModalLoop(TinyDBLoginForm, owner_, done_);
  ShowWindow(TinyDBLoginForm, SW_HIDE);
  return accepted_;
}

std::string TTinyDBLoginForm::Password() const {
  return GetText(PasswordEdit);
}

LRESULT TTinyDBLoginForm::Procedure(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        accepted_ = LOWORD(wParam) == IDOK;
        done_ = true;
      }
      return 0;
    case WM_CLOSE:
      // accepted_ keeps the false that ShowModal gave it. Returning 0 without DefWindowProcW keeps
      // the window from being destroyed while the loop still uses it.
      done_ = true;
      return 0;
    case kShownMessage:
      if (OnShow) OnShow(*this);
      return 0;
    default:
      return DefWindowProcW(window, msg, wParam, lParam);
  }
}

bool TWin32LoginPrompt::Execute(const std::string& fileName, std::string& password) {
  TTinyDBLoginForm form(fileName, owner_ ? owner_ : GetActiveWindow());
  // Handed on before ShowModal, which triggers the call.
  form.OnShow = OnShow;
  // On a refusal the caller's password is left untouched.
  if (!form.ShowModal()) return false;
  password = form.Password();
  return true;
}

}  // namespace window::win32
