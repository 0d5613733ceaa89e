// The database login dialog offscreen: its controls at their design places and
// with their texts, and the OK and Cancel outcomes of the prompt.
#include "window/TinyDBLoginForm.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "QtTestApp.h"

namespace {

using window::TQtLoginPrompt;
using window::TTinyDBLoginForm;

// Shows the database login dialog and runs it as a prompt. The first test builds the form directly
// and compares places, texts and password masking with the design, then saves a picture of it to
// the test's temporary directory. The second goes through TQtLoginPrompt, where RunPrompt queues
// the typing and the button press before the modal call starts.
TEST(TinyDBLoginFormTest, ControlsAtTheirDesignPlaces) {
  TTinyDBLoginForm form("/data/moviro.dat");
  EXPECT_EQ(form.windowTitle().toStdString(), "数据库登录");
  EXPECT_EQ(form.size(), QSize(TTinyDBLoginForm::kClientWidth, TTinyDBLoginForm::kClientHeight));
  struct Place {
    QWidget* widget;
    const char* name;
    QRect rect;  // width or height 0: not checked
  } places[] = {
      {form.BackPanel, "BackPanel", QRect(8, 8, TTinyDBLoginForm::kClientWidth - 16, 75)},
      {form.DatabaseLabel, "DatabaseLabel", QRect(12, 15, 0, 0)},
      {form.PasswordLabel, "PasswordLabel", QRect(12, 45, 0, 0)},
      {form.DatabaseEdit, "DatabaseEdit",
       QRect(86, 12, TTinyDBLoginForm::kClientWidth - 16 - 4 - 98, 21)},
      {form.PasswordEdit, "PasswordEdit",
       QRect(86, 42, TTinyDBLoginForm::kClientWidth - 16 - 4 - 98, 21)},
      {form.OkButton, "OkButton", QRect(109, 94, 0, 0)},
      {form.CancelButton, "CancelButton", QRect(191, 94, 0, 0)},
  };
  // pos() is relative to a widget's parent, so these are not all dialog coordinates. Sizes left at
  // 0 are those of labels and buttons, for which the place alone is compared.
  for (const Place& p : places) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(p.widget->objectName().toStdString(), p.name);
    EXPECT_EQ(p.widget->pos(), p.rect.topLeft());
    if (p.rect.width() > 0) {
      EXPECT_EQ(p.widget->size(), p.rect.size());
    }
  }
  EXPECT_EQ(form.DatabaseLabel->text().toStdString(), "数据库：");
  EXPECT_EQ(form.PasswordLabel->text().toStdString(), "密码：");
  EXPECT_EQ(form.DatabaseEdit->text().toStdString(), "/data/moviro.dat");
  EXPECT_TRUE(form.DatabaseEdit->isReadOnly());
  EXPECT_EQ(form.DatabaseEdit->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(form.PasswordEdit->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(form.PasswordEdit->text().isEmpty());
  EXPECT_EQ(form.OkButton->text().toStdString(), "&OK");
  EXPECT_TRUE(form.OkButton->isDefault());
  EXPECT_EQ(form.CancelButton->text().toStdString(), "&Cancel");

  const QString png = QString::fromStdString(::testing::TempDir() + "TinyDBLoginForm.png");
  form.show();
  ASSERT_TRUE(form.grab().save(png));
  std::printf("login dialog grabbed to %s\n", png.toStdString().c_str());
}

// Runs the prompt and, once the dialog is up, types password and presses button.
bool RunPrompt(const char* password, bool ok, std::string& out) {
  // Execute blocks until the dialog closes, so the input is queued first and runs inside the
  // dialog's own event loop. The lambda copies the pointer and the flag; out is left to Execute to
  // fill.
  QTimer::singleShot(0, [=] {
    auto* form = qobject_cast<TTinyDBLoginForm*>(QApplication::activeModalWidget());
    if (!form) return;
    QTest::keyClicks(form->PasswordEdit, password);
    (ok ? form->OkButton : form->CancelButton)->click();
  });
  TQtLoginPrompt prompt;
  return prompt.Execute("moviro.dat", out);
}

TEST(TinyDBLoginFormTest, OkGivesThePasswordAndCancelGivesNone) {
  std::string out = "untouched";
  EXPECT_TRUE(RunPrompt("wkp", true, out));
  EXPECT_EQ(out, "wkp");
  out = "untouched";
  // The password is typed here too, so the untouched string shows that Cancel discards what was
  // entered rather than that nothing was there.
  EXPECT_FALSE(RunPrompt("wkp", false, out));
  EXPECT_EQ(out, "untouched");
}

}  // namespace
