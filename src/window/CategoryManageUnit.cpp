// The category editor dialog in Qt Widgets at its design geometry.
#include "window/CategoryManageUnit.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "window/CjkFont.h"
#include "window/Messages.h"

namespace window {

// Builds the editor's widgets and joins them to logic_, which holds the rules. Control goes round
// in a circle: a widget signal calls logic_, and logic_ acts on the dialog through the view and
// form interfaces it was given as *this. That is allowed in the initializer list because logic_
// only stores the references; FormCreate must wait until the constructor has made the widgets.
// closing_ is shared by Close, closeEvent and reject, and separates a user's wish to leave from a
// close already under way.
TCategoryManage::TCategoryManage(TWindowUtil& util, store::ICategorySource& categories,
                                 IDesktop& desktop, QWidget* parent)
    : QDialog(parent), logic_(*this, *this, util, categories, desktop) {
  InstallFontSubstitutions();
  setObjectName("CategoryManage");
  setWindowTitle(
      QString::fromUtf8(kEditorAddCaption.data(), static_cast<int>(kEditorAddCaption.size())));
  // A dialog border: a title and a close box, no resizing, no minimize or maximize.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(292, 187);
  // Set before the labels exist: they inherit this font, and adjustSize measures their text with
  // it.
  setFont(WindowFont());
  setModal(true);

  auto label = [this](const char* name, const char* text, int left, int top) {
    auto* l = new QLabel(QString::fromUtf8(text), this);
    l->setObjectName(name);
    l->move(left, top);
    l->adjustSize();
    return l;
  };
  Label1 = label("Label1", "类别名称：", 24, 30);
  edtcatname = new QLineEdit(this);
  edtcatname->setObjectName("edtcatname");
  edtcatname->setGeometry(112, 24, 129, 21);
  Label2 = label("Label2", "类别路径：", 24, 64);
  edtcatpath = new QLineEdit(this);
  edtcatpath->setObjectName("edtcatpath");
  edtcatpath->setGeometry(24, 80, 217, 21);
  BitBtn1 = new QPushButton(QStringLiteral("..."), this);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setGeometry(248, 80, 25, 25);
  // Push buttons in a QDialog are auto-default unless told otherwise, so with the focus here Enter
  // would press this button instead of btnOk.
  BitBtn1->setAutoDefault(false);
  lblCatHint = label("lblCatHint", "", 24, 112);
  btnOk = new QPushButton(QStringLiteral("确定"), this);
  btnOk->setObjectName("btnOk");
  btnOk->setGeometry(88, 145, 75, 25);
  // Stays disabled until the logic calls SetOkEnabled.
  btnOk->setEnabled(false);
  btnOk->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("取消"), this);
  btnCancel->setObjectName("btnCancel");
  btnCancel->setGeometry(168, 145, 75, 25);
  btnCancel->setAutoDefault(false);

  connect(edtcatname, &QLineEdit::textChanged, this, [this] { logic_.edtcatnameChange(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { logic_.BitBtn1Click(); });
  connect(btnOk, &QPushButton::clicked, this, [this] { logic_.btnOkClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { logic_.btnCancelClick(); });

  // Without a screen the position is left to the platform. A 292 x 187 frame in a 1920 x 1040 work
  // area at the origin has its top left corner at 814, 426.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

TCategoryManage::~TCategoryManage() = default;

// The returned function keeps references to categories and desktop, so both must outlive it as
// well as the dialogs it makes.
TEditorClass TCategoryManage::Class(store::ICategorySource& categories, IDesktop& desktop,
                                    QWidget* parent) {
  return
      [&categories, &desktop, parent](TWindowUtil& util) -> std::unique_ptr<ICategoryEditorForm> {
        return std::make_unique<TCategoryManage>(util, categories, desktop, parent);
      };
}

void TCategoryManage::ShowModal() {
  logic_.FormCreate();
  // FormCreate may already have called Close; exec would then show a dialog that was meant to be
  // over.
  if (!closing_) exec();
}

void TCategoryManage::Close() {
  // Set before done, so that a closeEvent or reject arriving from here on does not run the cancel
  // command again.
  closing_ = true;
  done(QDialog::Rejected);
}

void TCategoryManage::closeEvent(QCloseEvent* event) {
  // The close box ends the dialog as Cancel does.
  if (!closing_) logic_.btnCancelClick();
  event->accept();
}

// The first call only hands the request to the logic; the base class ends the dialog once closing_
// is set.
void TCategoryManage::reject() {
  // Esc, too.
  if (!closing_)
    logic_.btnCancelClick();
  else
    QDialog::reject();
}

std::string TCategoryManage::CategoryName() const {
  return edtcatname->text().toStdString();
}

void TCategoryManage::SetCategoryName(const std::string& text) {
  const QString value = QString::fromStdString(text);
  // setText would move the cursor to the end and clear the selection and undo history even for an
  // equal text.
  if (edtcatname->text() != value) edtcatname->setText(value);
}

std::string TCategoryManage::CategoryPath() const {
  return edtcatpath->text().toStdString();
}

void TCategoryManage::SetCategoryPath(const std::string& text) {
  edtcatpath->setText(QString::fromStdString(text));
}

void TCategoryManage::SetHint(const std::string& text) {
  lblCatHint->setText(QString::fromStdString(text));
  // No layout manages the label, and it was sized for an empty text, so a longer hint would be cut
  // off.
  lblCatHint->adjustSize();
}

void TCategoryManage::SetOkEnabled(bool enabled) {
  btnOk->setEnabled(enabled);
}

void TCategoryManage::SetCaption(const std::string& text) {
  setWindowTitle(QString::fromStdString(text));
}

}  // namespace window
