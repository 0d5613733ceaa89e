// TTinyDBLoginForm: the database login dialog that asks for the password of a
// database file, and TQtLoginPrompt, the engine's login prompt that shows it.
#pragma once

#include <QDialog>
#include <string>

#include "engine/TinySession.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace window {

class TTinyDBLoginForm : public QDialog {
  Q_OBJECT

 public:
  // Shows fileName in the read-only database box; the password box is empty.
  explicit TTinyDBLoginForm(const std::string& fileName, QWidget* parent = nullptr);

  std::string Password() const;

  QFrame* BackPanel;
  QLabel* DatabaseLabel;
  QLabel* PasswordLabel;
  QLineEdit* DatabaseEdit;
  QLineEdit* PasswordEdit;
  QPushButton* OkButton;
  QPushButton* CancelButton;

  // The outer size and the client size of the dialog.
  static constexpr int kWidth = 281;
  static constexpr int kHeight = 154;
  static constexpr int kClientWidth = 275;
  static constexpr int kClientHeight = 127;
};

// Asks through the dialog, modally over parent (may be null).
class TQtLoginPrompt : public engine::TTinyDBLoginPrompt {
 public:
  explicit TQtLoginPrompt(QWidget* parent = nullptr) : parent_(parent) {}
  bool Execute(const std::string& fileName, std::string& password) override;

 private:
  QWidget* parent_;
};

}  // namespace window
