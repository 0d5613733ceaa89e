// The window's desktop services on Windows: message boxes, the clipboard, web addresses handed
// to the system's handler, programs started without a shell, and the shell's folder browser.
// User-interface thread only.
#pragma once

#include <string>
#include <vector>

#include "window/WindowServices.h"
#include "window/win32/Win32Ui.h"

namespace window::win32 {

class Win32Desktop : public window::IDesktop {
 public:
  // owner: the window dialogs belong to; null: the thread's active window at each call.
  // caption: the title of the message boxes.
  explicit Win32Desktop(HWND owner = nullptr, std::string caption = "Moviro")
      : owner_(owner), caption_(std::move(caption)) {}
  void SetOwner(HWND owner) { owner_ = owner; }

  void ShowMessage(const std::string& text) override;
  void ShowError(const std::string& text) override;
  bool Confirm(const std::string& text, const std::string& caption) override;
  // Raises std::runtime_error when the clipboard cannot be opened or written.
  void SetClipboardText(const std::string& text) override;
  // http:// and https:// addresses only; anything else is ignored, as are failures.
  void OpenUrl(const std::string& url) override;
  // Found on the search path; the arguments are quoted for the program's own command-line
  // parsing, no shell sees them. Failures are ignored.
  void StartProgram(const std::string& program, const std::vector<std::string>& args) override;
  // The shell's folder browser, opened on initial; the chosen folder or "".
  std::string BrowseForFolder(const std::string& title, const std::string& root,
                              const std::string& initial) override;
  bool ProgramExists(const std::string& program) const override;

 private:
  HWND Owner() const { return owner_ ? owner_ : GetActiveWindow(); }
  HWND owner_;
  std::string caption_;
};

// The full path of program on the search path, "" when it is not found.
std::wstring FindProgram(const std::wstring& program);
// One argument quoted so that the program's command-line parsing gives it back unchanged.
std::wstring QuoteArgument(const std::wstring& argument);
// The browser's callback: every notice but a selection change selects the initial folder
// (an item id list in data).
int CALLBACK BrowseCallback(HWND browser, UINT notification, LPARAM parameter, LPARAM data);

}  // namespace window::win32
