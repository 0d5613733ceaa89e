// The native category editor at its design geometry.
#include "window/win32/CategoryManageUnit.h"

#include <stdexcept>

#include "window/Messages.h"

namespace window::win32 {

namespace {

// Builds and runs a modal Win32 dialog for a category's name and path, and acts as the view of
// logic_. Window messages enter Procedure, which turns them into logic_ calls; logic_ answers
// through the private setters, which write to the controls. ShowModal runs FormCreate before the
// window is shown, then a modal loop that watches closing_. Close just raises that flag, so the
// controls stay readable until the destructor destroys the window.
constexpr const wchar_t* kEditorClass = L"TCategoryManage";
constexpr DWORD kEditorStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kEditorExStyle = WS_EX_DLGMODALFRAME;

}  // namespace

TCategoryManage::TCategoryManage(TWindowUtil& util, store::ICategorySource& categories,
                                 IDesktop& desktop, HWND owner)
    : logic_(*this, *this, util, categories, desktop), owner_(owner) {
  InitCommonControlsOnce();
  RegisterWindowClass(kEditorClass, &MemberProc<TCategoryManage, &TCategoryManage::Procedure>,
                      reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  const SIZE outer = OuterSize(292, 187, kEditorStyle, kEditorExStyle);
  const POINT at = CentredOnWorkArea(outer);
  CategoryManage =
      CreateWindowExW(kEditorExStyle, kEditorClass, Widen(kEditorAddCaption).c_str(), kEditorStyle,
                      at.x, at.y, outer.cx, outer.cy, owner, nullptr, ModuleInstance(), this);
  if (CategoryManage == nullptr)
    throw std::runtime_error("cannot create the category editor: " +
                             platform::win32::ErrorText(GetLastError()));
  // Creates the label with no size and then fits it to its text, so the callers give just a
  // position. SS_NOPREFIX keeps an ampersand in a text as a plain character.
  auto label = [this](std::string_view text, int left, int top) {
    HWND l = CreateChild(CategoryManage, L"STATIC", text, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, left,
                         top, 0, 0);
    const SIZE size = TextExtent(l, text);
    SetWindowPos(l, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOMOVE);
    return l;
  };
  Label1 = label("类别名称：", 24, 30);
  edtcatname = CreateChild(CategoryManage, L"EDIT", "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                           112, 24, 129, 21, kEdtCatName, WS_EX_CLIENTEDGE);
  Label2 = label("类别路径：", 24, 64);
  // The id 0 matches no case in Procedure, so typing a path calls nothing in logic_; the path is
  // read through CategoryPath.
  edtcatpath = CreateChild(CategoryManage, L"EDIT", "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                           24, 80, 217, 21, 0, WS_EX_CLIENTEDGE);
  BitBtn1 = CreateChild(CategoryManage, L"BUTTON", "...", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                        248, 80, 25, 25, kBitBtn1);
  lblCatHint = label("", 24, 112);
  btnOk = CreateChild(CategoryManage, L"BUTTON", "确定", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                      88, 145, 75, 25, IDOK);
  // Starts disabled; from here on SetOkEnabled decides.
  EnableWindow(btnOk, FALSE);
  btnCancel = CreateChild(CategoryManage, L"BUTTON", "取消",
                          WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 168, 145, 75, 25, IDCANCEL);
}

TCategoryManage::~TCategoryManage() {
  if (IsWindow(CategoryManage)) {
    // Cleared first, so that the messages DestroyWindow sends do not reach an object already being
    // destroyed.
    SetWindowLongPtrW(CategoryManage, GWLP_USERDATA, 0);
    DestroyWindow(CategoryManage);
  }
}

TEditorClass CategoryManageClass(store::ICategorySource& categories, IDesktop& desktop) {
  return [&categories, &desktop](TWindowUtil& util) -> std::unique_ptr<ICategoryEditorForm> {
    // GetActiveWindow gives null when the thread has no active window; the dialog then has no
    // owner.
    return std::make_unique<TCategoryManage>(util, categories, desktop, GetActiveWindow());
  };
}

void TCategoryManage::ShowModal() {
  logic_.FormCreate();
  // FormCreate may already have called Close; the dialog is then never shown. Since closing_ is
  // not reset, one object serves one showing.
  if (closing_) return;
  ShowWindow(CategoryManage, SW_SHOW);
  SetForegroundWindow(CategoryManage);
  SetFocus(edtcatname);
  RunModalLoop(CategoryManage, owner_, closing_);
  ShowWindow(CategoryManage, SW_HIDE);
}

void TCategoryManage::Close() {
  // The window is neither hidden nor destroyed here: the flag ends the loop in ShowModal, which
  // does the hiding.
  closing_ = true;
}

LRESULT TCategoryManage::Procedure(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
      // Once closing has begun, late clicks and change notices must not start another action in
      // logic_.
      if (closing_) return 0;
      switch (LOWORD(wParam)) {
        case kEdtCatName:
          // By typing or by the creation rules; setting an equal text sends no notice.
          if (HIWORD(wParam) == EN_CHANGE) logic_.edtcatnameChange();
          return 0;
        case kBitBtn1:
          if (HIWORD(wParam) == BN_CLICKED) logic_.BitBtn1Click();
          return 0;
        case IDOK:
          // Enter presses the default button only while it is enabled.
          if (IsWindowEnabled(btnOk)) logic_.btnOkClick();
          return 0;
        case IDCANCEL:
          // Cancel, and the Esc key.
          logic_.btnCancelClick();
          return 0;
        default:
          return 0;
      }
    case WM_CLOSE:
      // The close box ends the dialog as Cancel does.
      if (!closing_) logic_.btnCancelClick();
      return 0;
    default:
      return DefWindowProcW(window, msg, wParam, lParam);
  }
}

std::string TCategoryManage::CategoryName() const {
  return GetText(edtcatname);
}

void TCategoryManage::SetCategoryName(const std::string& text) {
  // Writing to the box raises EN_CHANGE, which calls logic_ again. If logic_ sets a corrected name
  // from within that call, the nested call finds the text equal and stops here, so the two cannot
  // chase each other.
  if (GetText(edtcatname) != text) SetText(edtcatname, text);
}

std::string TCategoryManage::CategoryPath() const {
  return GetText(edtcatpath);
}

void TCategoryManage::SetCategoryPath(const std::string& text) {
  SetText(edtcatpath, text);
}

void TCategoryManage::SetHint(const std::string& text) {
  SetText(lblCatHint, text);
  // The label was made for an empty text, so it must be measured again for each hint or the new
  // text would be cut off.
  const SIZE size = TextExtent(lblCatHint, text);
  SetWindowPos(lblCatHint, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOMOVE);
}

void TCategoryManage::SetOkEnabled(bool enabled) {
  EnableWindow(btnOk, enabled ? TRUE : FALSE);
}

void TCategoryManage::SetCaption(const std::string& text) {
  SetText(CategoryManage, text);
}

}  // namespace window::win32
