// The desktop services of the window over Qt: message boxes, the clipboard,
// the default URL handler and detached program starts.
#pragma once

#include "window/WindowServices.h"

class QWidget;

namespace window {

class QtDesktop : public IDesktop {
 public:
  // Message boxes are centred on parent (may be null).
  explicit QtDesktop(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }

  void ShowMessage(const std::string& text) override;
  void ShowError(const std::string& text) override;
  bool Confirm(const std::string& text, const std::string& caption) override;
  void SetClipboardText(const std::string& text) override;
  void OpenUrl(const std::string& url) override;
  void StartProgram(const std::string& program, const std::vector<std::string>& args) override;
  std::string BrowseForFolder(const std::string& title, const std::string& root,
                              const std::string& initial) override;
  bool ProgramExists(const std::string& program) const override;

 private:
  QWidget* parent_;
};

// Loads Qt's own Chinese texts for the standard buttons (OK, Yes, No) once.
// False on platforms without a window system (offscreen, minimal), which can
// neither raise nor activate windows and warn on every attempt.
bool HasWindowSystem();

void InstallQtTranslations();

}  // namespace window
