// The database login dialog as a native window, and TWin32LoginPrompt, the engine's login
// prompt that shows it. User-interface thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/TinySession.h"
#include "window/win32/Win32Ui.h"

namespace window::win32 {

class TTinyDBLoginForm {
 public:
  // Creates the dialog (hidden) over owner (may be null), showing fileName in the read-only
  // database box; the password box is empty.
  TTinyDBLoginForm(const std::string& fileName, HWND owner);
  ~TTinyDBLoginForm();
  TTinyDBLoginForm(const TTinyDBLoginForm&) = delete;
  TTinyDBLoginForm& operator=(const TTinyDBLoginForm&) = delete;

  // Shows the dialog modally; true for OK, false for Cancel, Esc or the close box.
  bool ShowModal();
  std::string Password() const;
  // Called once the dialog is on screen, inside its modal loop (for scripts and tests).
  std::function<void(TTinyDBLoginForm&)> OnShow;

  HWND TinyDBLoginForm = nullptr;
  HWND BackPanel = nullptr;
  HWND DatabaseLabel = nullptr;
  HWND PasswordLabel = nullptr;
  HWND DatabaseEdit = nullptr;
  HWND PasswordEdit = nullptr;
  HWND OkButton = nullptr;
  HWND CancelButton = nullptr;

  // The outer size of the dialog.
  static constexpr int kWidth = 281;
  static constexpr int kHeight = 154;

  LRESULT Procedure(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

 private:
  HWND owner_;
  bool done_ = false;
  bool accepted_ = false;
};

class TWin32LoginPrompt : public engine::TTinyDBLoginPrompt {
 public:
  // owner: the window the dialog belongs to; null: the thread's active window.
  explicit TWin32LoginPrompt(HWND owner = nullptr) : owner_(owner) {}
  bool Execute(const std::string& fileName, std::string& password) override;

  // Called with each dialog once it is shown, inside its modal loop (for scripts and tests).
  std::function<void(TTinyDBLoginForm&)> OnShow;

 private:
  HWND owner_;
};

}  // namespace window::win32
