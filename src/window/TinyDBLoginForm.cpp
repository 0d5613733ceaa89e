// The database login dialog at its design geometry.
#include "window/TinyDBLoginForm.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace window {

// Builds a fixed-size password dialog by absolute geometry and runs it for the login prompt. The
// constructor places a bevelled panel holding a read-only file name and a masked password box,
// wires OK and Cancel to accept and reject, and centres the window. TQtLoginPrompt::Execute
// creates the dialog on the stack, runs it modally and takes the text out through Password() only
// after acceptance.
TTinyDBLoginForm::TTinyDBLoginForm(const std::string& fileName, QWidget* parent) : QDialog(parent) {
  // Set before the labels exist, so that they inherit it and adjustSize measures the right font.
  setFont(QApplication::font("QMessageBox"));
  setWindowTitle(QString::fromUtf8("数据库登录"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(kClientWidth, kClientHeight);
  setLayoutDirection(QGuiApplication::layoutDirection());

  // A raised inner bevel inside a lowered outer one.
  BackPanel = new QFrame(this);
  BackPanel->setObjectName("BackPanel");
  BackPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  BackPanel->setLineWidth(1);
  BackPanel->setGeometry(8, 8, kClientWidth - 16, 75);
  // Created before the labels and boxes, its siblings, which therefore stack above it.
  auto* inner = new QFrame(BackPanel);
  inner->setFrameStyle(QFrame::Panel | QFrame::Raised);
  inner->setLineWidth(1);
  inner->setGeometry(1, 1, BackPanel->width() - 2, BackPanel->height() - 2);
  // Two nested frames, one pixel on each side: 259 - 4 = 255. The edits then run from 86 to 86 +
  // 157 = 243, 12 pixels short of that.
  const int panelClientWidth = BackPanel->width() - 4;

  DatabaseLabel = new QLabel(QString::fromUtf8("数据库："), BackPanel);
  DatabaseLabel->setObjectName("DatabaseLabel");
  DatabaseLabel->move(12, 15);
  DatabaseLabel->adjustSize();
  PasswordLabel = new QLabel(QString::fromUtf8("密码："), BackPanel);
  PasswordLabel->setObjectName("PasswordLabel");
  PasswordLabel->move(12, 45);
  PasswordLabel->adjustSize();

  DatabaseEdit = new QLineEdit(QString::fromStdString(fileName), BackPanel);
  DatabaseEdit->setObjectName("DatabaseEdit");
  DatabaseEdit->setGeometry(86, 12, panelClientWidth - 98, 21);
  DatabaseEdit->setReadOnly(true);
  DatabaseEdit->setFocusPolicy(Qt::NoFocus);
  QPalette face = DatabaseEdit->palette();
  face.setColor(QPalette::Base, face.color(QPalette::Button));
  DatabaseEdit->setPalette(face);

  PasswordEdit = new QLineEdit(BackPanel);
  PasswordEdit->setObjectName("PasswordEdit");
  PasswordEdit->setGeometry(86, 42, panelClientWidth - 98, 21);
  PasswordEdit->setEchoMode(QLineEdit::Password);

  OkButton = new QPushButton(QString::fromUtf8("&OK"), this);
  OkButton->setObjectName("OkButton");
  OkButton->setGeometry(109, 94, 75, 25);
  OkButton->setDefault(true);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  CancelButton = new QPushButton(QString::fromUtf8("&Cancel"), this);
  CancelButton->setObjectName("CancelButton");
  CancelButton->setGeometry(191, 94, 75, 25);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

  setTabOrder(PasswordEdit, OkButton);
  setTabOrder(OkButton, CancelButton);
  PasswordEdit->setFocus();

  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // move() places the outer frame, so half of the outer size 281 x 154 is taken off, not half of
    // the client size.
    move(area.center() - QPoint(kWidth / 2, kHeight / 2));
  }
}

std::string TTinyDBLoginForm::Password() const {
  return PasswordEdit->text().toStdString();
}

bool TQtLoginPrompt::Execute(const std::string& fileName, std::string& password) {
  TTinyDBLoginForm form(fileName, parent_);
  // Cancel, Esc or the close box leave password untouched; OK with an empty box succeeds with an
  // empty password.
  if (form.exec() != QDialog::Accepted) return false;
  password = form.Password();
  return true;
}

}  // namespace window
