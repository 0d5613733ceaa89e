// Desktop services over user32, shell32 and the clipboard.
#include "window/win32/Win32Desktop.h"

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <stdexcept>

#include "window/FlashListLogic.h"

namespace window::win32 {

namespace {

// A shell item id list that frees itself.
struct TItemIdList {
  LPITEMIDLIST List = nullptr;
  // Frees the list on scope exit. A copy would free the same list twice, so instances are passed
  // by reference.
  ~TItemIdList() {
    if (List) CoTaskMemFree(List);
  }
};

// The item id list of a folder text through the desktop folder's parser; none for an empty
// or unparsable text.
void ParseFolder(IShellFolder* desktop, const std::string& text, TItemIdList& out) {
  // On each of the three failing paths out.List ends up null, so the destructor has nothing to
  // free. An out that already held a list would leak it; callers pass a fresh one.
  if (desktop == nullptr || text.empty()) return;
  std::wstring wide = Widen(text);
  ULONG eaten = 0;
  if (FAILED(desktop->ParseDisplayName(nullptr, nullptr, wide.data(), &eaten, &out.List, nullptr)))
    out.List = nullptr;
}

}  // namespace

void Win32Desktop::ShowMessage(const std::string& text) {
  MessageBoxW(Owner(), Widen(text).c_str(), Widen(caption_).c_str(), MB_OK | MB_ICONINFORMATION);
}

void Win32Desktop::ShowError(const std::string& text) {
  MessageBoxW(Owner(), Widen(text).c_str(), Widen(caption_).c_str(), MB_OK | MB_ICONERROR);
}

// Anything other than Yes counts as no, including the zero MessageBoxW returns when the box cannot
// be shown.
bool Win32Desktop::Confirm(const std::string& text, const std::string& caption) {
  return MessageBoxW(Owner(), Widen(text).c_str(), Widen(caption).c_str(),
                     MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void Win32Desktop::SetClipboardText(const std::string& text) {
  const std::wstring wide = Widen(text);
  if (!OpenClipboard(Owner()))
    throw std::runtime_error("cannot open the clipboard: " +
                             platform::win32::ErrorText(GetLastError()));
  // CF_UNICODETEXT data ends with a zero character, hence the extra one: "abc" takes (3 + 1) * 2 =
  // 8 bytes.
  const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  bool stored = false;
  if (memory != nullptr) {
    if (void* target = GlobalLock(memory)) {
      std::memcpy(target, wide.c_str(), bytes);
      GlobalUnlock(memory);
      // Emptying comes first: it drops the old formats and makes the opening window the owner. If
      // it fails, nothing is offered and the block is still ours to free.
      stored = EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    }
    if (!stored) GlobalFree(memory);  // the clipboard owns it only once it took it
  }
  // Read before CloseClipboard, which may overwrite the thread's last error.
  const DWORD error = GetLastError();
  CloseClipboard();
  if (!stored)
    throw std::runtime_error("cannot write the clipboard: " + platform::win32::ErrorText(error));
}

void Win32Desktop::OpenUrl(const std::string& url) {
  // A page can plant any text as a movie address: only web addresses reach the handler, which
  // would otherwise open local files or start programs.
  if (!IsWebUrl(url)) return;
  ShellExecuteW(Owner(), L"open", Widen(url).c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED);
}

std::wstring FindProgram(const std::wstring& program) {
  wchar_t path[MAX_PATH + 1] = {};
  // The .exe extension is added only when program has none. SearchPathW returns the length without
  // the terminator, zero when nothing is found, or the size it needs when the buffer is too small;
  // that last value exceeds MAX_PATH and is treated as not found.
  const DWORD n = SearchPathW(nullptr, program.c_str(), L".exe", MAX_PATH, path, nullptr);
  return n > 0 && n <= MAX_PATH ? std::wstring(path, n) : std::wstring();
}

std::wstring QuoteArgument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
    return argument;
  // Backslashes are literal unless they precede a quote: double those, and escape the quote.
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      // A run of n backslashes before a quote becomes 2n + 1: n literal ones and one that escapes
      // the quote. One backslash and a quote therefore come out as three backslashes and a quote.
      quoted.append(backslashes * 2 + 1, L'\\');
    } else {
      quoted.append(backslashes, L'\\');
    }
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  quoted += L'"';
  return quoted;
}

void Win32Desktop::StartProgram(const std::string& program, const std::vector<std::string>& args) {
  const std::wstring path = FindProgram(Widen(program));
  if (path.empty()) return;
  // By convention the first word of the command line is the program itself, so the arguments start
  // at the second.
  std::wstring commandLine = QuoteArgument(path);
  for (const std::string& arg : args) commandLine += L" " + QuoteArgument(Widen(arg));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWMAXIMIZED;
  PROCESS_INFORMATION process{};
  // The full path goes in as the application name, so the system need not split the command line
  // at spaces to find the program. CreateProcessW may write into the command line, which is why it
  // gets a mutable buffer.
  if (CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                     &startup, &process)) {
    // Closing the handles does not end the program; keeping them would leak two per start.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
}

int CALLBACK BrowseCallback(HWND browser, UINT notification, LPARAM, LPARAM data) {
  // FALSE says that data is an item id list, not a path text. Setting the selection itself raises
  // BFFM_SELCHANGED, so answering that notice would repeat without end and undo the user's own
  // choice.
  if (notification != BFFM_SELCHANGED) SendMessageW(browser, BFFM_SETSELECTIONA, FALSE, data);
  return 0;
}

std::string Win32Desktop::BrowseForFolder(const std::string& title, const std::string& root,
                                          const std::string& initial) {
  // A thread already in this apartment model gets S_FALSE, which still counts as success and needs
  // its CoUninitialize; a thread in another model gets a failure, which must not be balanced. The
  // inner block frees the item lists before that call.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  std::string result;
  {
    IShellFolder* desktop = nullptr;
    if (FAILED(SHGetDesktopFolder(&desktop))) desktop = nullptr;
    TItemIdList rootList;
    TItemIdList initialList;
    ParseFolder(desktop, root, rootList);
    ParseFolder(desktop, initial, initialList);
    // The browser speaks the system's ANSI code page.
    char displayName[MAX_PATH + 1] = {};
    const std::string ansiTitle = ToAnsi(title);
    BROWSEINFOA info{};
    info.hwndOwner = Owner();
    info.pidlRoot = rootList.List;
    info.pszDisplayName = displayName;
    info.lpszTitle = ansiTitle.c_str();
    info.ulFlags = 0;
    info.lpfn = &BrowseCallback;
    info.lParam = reinterpret_cast<LPARAM>(initialList.List);
    TItemIdList chosen;
    chosen.List = SHBrowseForFolderA(&info);
    if (chosen.List != nullptr) {
      char path[MAX_PATH] = {};
      // Items without a file system path, such as virtual folders, fail here and leave the result
      // empty, just like a cancelled dialog.
      if (SHGetPathFromIDListA(chosen.List, path)) result = FromAnsi(path);
    }
    if (desktop) desktop->Release();
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return result;
}

bool Win32Desktop::ProgramExists(const std::string& program) const {
  return !FindProgram(Widen(program)).empty();
}

}  // namespace window::win32
