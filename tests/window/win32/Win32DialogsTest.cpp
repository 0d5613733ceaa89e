// The native login prompt, notice popup and desktop services under a real window system.
#include <gtest/gtest.h>

#include <string>

#include "window/win32/EventNotifier.h"
#include "window/win32/TinyDBLoginForm.h"
#include "window/win32/Win32Desktop.h"

#include <shellapi.h>
#include <shlobj.h>

#include <utility>
#include <vector>

namespace window::win32 {
namespace {

RECT ChildBounds(HWND child) {
  RECT rc;
  GetWindowRect(child, &rc);
  // A null source window means screen coordinates, and the RECT is converted as two points, giving
  // the child's place in its parent's client area.
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rc), 2);
  return rc;
}

TEST(Win32LoginPromptTest, OkGivesTheTypedPasswordAndCancelGivesNone) {
  for (bool ok : {true, false}) {
    TWin32LoginPrompt prompt;
    std::string shownFile;
    // The hook runs while Execute is still showing the form. It has to end by pressing a button,
    // because that is what lets Execute return without a user. The locals it captures by reference
    // outlive the call.
    prompt.OnShow = [&](TTinyDBLoginForm& form) {
      shownFile = GetText(form.DatabaseEdit);
      RECT outer;
      GetWindowRect(form.TinyDBLoginForm, &outer);
      // GetWindowRect measures the whole window, so 281 x 154 includes the frame and title bar.
      EXPECT_EQ(outer.right - outer.left, 281);
      EXPECT_EQ(outer.bottom - outer.top, 154);
      EXPECT_EQ(GetText(form.TinyDBLoginForm), "数据库登录");
      EXPECT_EQ(ChildBounds(form.BackPanel).left, 8);
      EXPECT_EQ(ChildBounds(form.BackPanel).top, 8);
      EXPECT_EQ(ChildBounds(form.PasswordEdit).left, 86);
      EXPECT_EQ(ChildBounds(form.PasswordEdit).top, 42);
      EXPECT_EQ(ChildBounds(form.OkButton).left, 109);
      EXPECT_EQ(ChildBounds(form.CancelButton).left, 191);
      EXPECT_EQ(SendMessageW(form.PasswordEdit, EM_GETPASSWORDCHAR, 0, 0), L'*');
      EXPECT_TRUE(GetWindowLongPtrW(form.DatabaseEdit, GWL_STYLE) & ES_READONLY);
      EXPECT_EQ(GetFocus(), form.PasswordEdit);
      SetText(form.PasswordEdit, "wkp");
      // One picture is enough, so only the OK pass takes it. Waiting messages are handled first so
      // that the form has painted itself.
      if (ok) {
        PumpMessages();
        EXPECT_TRUE(SaveClientAreaBmp(form.TinyDBLoginForm, "win32-login.bmp"));
      }
      Click(ok ? form.OkButton : form.CancelButton);
    };
    std::string password = "unchanged";
    EXPECT_EQ(prompt.Execute("C:\\data\\moviro.dat", password), ok);
    EXPECT_EQ(shownFile, "C:\\data\\moviro.dat");
    // Cancel must leave the caller's string as it was, even though a password had been typed
    // before the click.
    EXPECT_EQ(password, ok ? "wkp" : "unchanged");
  }
}

TEST(Win32EventNotifierTest, ShowsATopmostNoticeThatTakesNoFocusAndGoesAtAClick) {
  // Remembered before the notice appears, so the test can show that the foreground window is the
  // same afterwards.
  HWND before = GetForegroundWindow();
  Win32EventNotifier notifier;
  store::NoticeSettings settings;
  ASSERT_TRUE(notifier.ShowNotice("信息 (Moviro)", "Flash 将在后台下载。", settings));
  HWND notice = FindWindowW(kNoticeClass, nullptr);
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(GetText(notice), "信息 (Moviro)");
  PumpMessages();
  EXPECT_TRUE(SaveClientAreaBmp(notice, "win32-notice.bmp"));
  const auto ex = static_cast<DWORD>(GetWindowLongPtrW(notice, GWL_EXSTYLE));
  EXPECT_TRUE(ex & WS_EX_TOPMOST);
  EXPECT_TRUE(ex & WS_EX_NOACTIVATE);
  // WS_CAPTION is made of two style bits, one of them WS_BORDER, so a notice with just a border
  // would fail here too.
  EXPECT_FALSE(GetWindowLongPtrW(notice, GWL_STYLE) & WS_CAPTION);
  RECT rc;
  GetWindowRect(notice, &rc);
  EXPECT_EQ(rc.right - rc.left, 300);
  EXPECT_EQ(rc.bottom - rc.top, 80);
  EXPECT_NE(GetForegroundWindow(), notice);
  EXPECT_EQ(GetForegroundWindow(), before);

  // A second notice stacks above the first.
  ASSERT_TRUE(notifier.ShowNotice("信息 (Moviro)", "second", settings));
  HWND second = nullptr;
  // Passing the last window found makes FindWindowExW continue behind it, so the loop visits the
  // top-level windows of the notice class and keeps the one that is not the first notice.
  for (HWND w = FindWindowExW(nullptr, nullptr, kNoticeClass, nullptr); w;
       w = FindWindowExW(nullptr, w, kNoticeClass, nullptr))
    if (w != notice) second = w;
  ASSERT_NE(second, nullptr);
  RECT rc2;
  GetWindowRect(second, &rc2);
  // The bottom edge of a RECT is exclusive, so the second notice may touch the top of the first
  // but not overlap it.
  EXPECT_LT(rc2.bottom, rc.top + 1);

  // SendMessageW returns after the window has handled the click, so the notice must already be
  // gone on the next line without pumping.
  SendMessageW(notice, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  EXPECT_FALSE(IsWindow(notice));
  // The next test finds its notice by class name alone, so one left open here could be mistaken
  // for it.
  DestroyWindow(second);
}

TEST(Win32EventNotifierTest, LeavesByItselfAfterItsTimeOut) {
  Win32EventNotifier notifier;
  store::NoticeSettings settings;
  settings.TimeOut = 1;
  ASSERT_TRUE(notifier.ShowNotice("t", "x", settings));
  HWND notice = FindWindowW(kNoticeClass, nullptr);
  ASSERT_NE(notice, nullptr);
  const ULONGLONG end = GetTickCount64() + 3000;
  // The notice can act on its own messages only while they are pumped. The 3000 ms limit turns a
  // notice that never leaves into a failure instead of a hang.
  while (IsWindow(notice) && GetTickCount64() < end) {
    PumpMessages();
    Sleep(20);
  }
  EXPECT_FALSE(IsWindow(notice));
}

TEST(Win32DesktopTest, TheClipboardHoldsTheTextAsUnicode) {
  Win32Desktop desktop;
  desktop.SetClipboardText("http://example.test/影片.swf");
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(data, nullptr);
  // The clipboard owns this memory, so the text is copied while the handle is locked and the
  // clipboard is still open.
  const std::wstring text(static_cast<const wchar_t*>(GlobalLock(data)));
  GlobalUnlock(data);
  CloseClipboard();
  EXPECT_EQ(Narrow(text), "http://example.test/影片.swf");
}

TEST(Win32DesktopTest, ArgumentsAreQuotedForTheProgramsOwnParsing) {
  // Plain text stays bare, while empty text, spaces and quotes bring quotation marks. Backslashes
  // are doubled only in front of a quotation mark, including the closing one: x\"&calc has one,
  // which becomes two, and a third escapes the mark itself.
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"http://a.test/x.swf", L"http://a.test/x.swf"},
      {L"", L"\"\""},
      {L"a b", L"\"a b\""},
      {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
      {L"C:\\dir with space\\", L"\"C:\\dir with space\\\\\""},
      {L"x\\\"&calc", L"\"x\\\\\\\"&calc\""},
  };
  for (const auto& [argument, quoted] : cases) {
    EXPECT_EQ(QuoteArgument(argument), quoted);
    // What the program's start-up parsing gives back.
    int count = 0;
    // A program name comes first because the parser treats the first word by other rules. The
    // quoted argument must then come back as exactly one more word.
    LPWSTR* argv = CommandLineToArgvW((L"prog.exe " + quoted).c_str(), &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(std::wstring(argv[1]), argument);
    LocalFree(argv);
  }
}

// A stand-in for the folder browser's window that records what it is sent.
std::vector<std::pair<UINT, std::pair<WPARAM, LPARAM>>> browserMessages;
LRESULT CALLBACK RecordingProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The browser's own messages start at WM_USER, so those are recorded, while the ones Windows
  // sends on creation go to the default handler and stay out of the list.
  if (msg >= WM_USER) {
    browserMessages.push_back({msg, {wParam, lParam}});
    return 0;
  }
  return DefWindowProcW(window, msg, wParam, lParam);
}

TEST(Win32DesktopTest, TheBrowserCallbackSelectsTheInitialFolderExceptOnASelectionChange) {
  RegisterWindowClass(L"TMoviroRecordingBrowser", &RecordingProc, nullptr);
  // A child of HWND_MESSAGE is a message-only window: it receives what the callback sends but
  // never appears on screen.
  HWND browser = CreateWindowExW(0, L"TMoviroRecordingBrowser", L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                 nullptr, ModuleInstance(), nullptr);
  ASSERT_NE(browser, nullptr);
  const LPARAM initial = 0x1234;
  browserMessages.clear();
  EXPECT_EQ(BrowseCallback(browser, BFFM_INITIALIZED, 0, initial), 0);
  EXPECT_EQ(BrowseCallback(browser, BFFM_SELCHANGED, 0, initial), 0);
  EXPECT_EQ(BrowseCallback(browser, BFFM_VALIDATEFAILEDA, 0, initial), 0);
  // Three calls leave two messages, one for the initialized event and one for the failed
  // validation. The selection change sends none.
  ASSERT_EQ(browserMessages.size(), 2u);
  for (const auto& [msg, params] : browserMessages) {
    EXPECT_EQ(msg, 0x0466u);      // BFFM_SETSELECTIONA
    EXPECT_EQ(params.first, 0u);  // the selection is an item id list
    EXPECT_EQ(params.second, initial);
  }
  DestroyWindow(browser);
}

TEST(Win32DesktopTest, ProgramsAreLookedUpOnTheSearchPath) {
  Win32Desktop desktop;
  EXPECT_TRUE(desktop.ProgramExists("cmd.exe"));
  EXPECT_FALSE(desktop.ProgramExists("no-such-program-moviro.exe"));
}

}  // namespace
}  // namespace window::win32
