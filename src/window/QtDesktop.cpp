// Qt implementation of the window's desktop services.
#include "window/QtDesktop.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTranslator>
#include <QUrl>

namespace window {

// Carries out desktop requests through Qt's static calls, converting between std::string and
// QString as UTF-8 on the way. The dialogs share parent_ as their owner and block until they are
// answered, so a caller has the user's choice when the call returns. Two free functions stand
// apart from the class: one tests the platform plugin, the other loads button texts into the
// application.
void QtDesktop::ShowMessage(const std::string& text) {
  QMessageBox::information(parent_, QApplication::applicationDisplayName(),
                           QString::fromStdString(text));
}

void QtDesktop::ShowError(const std::string& text) {
  QMessageBox::critical(parent_, QApplication::applicationDisplayName(),
                        QString::fromStdString(text));
}

bool QtDesktop::Confirm(const std::string& text, const std::string& caption) {
  // Yes is the sole accepting answer; No, or dismissing the box, gives false.
  return QMessageBox::question(parent_, QString::fromStdString(caption),
                               QString::fromStdString(text),
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void QtDesktop::SetClipboardText(const std::string& text) {
  QApplication::clipboard()->setText(QString::fromStdString(text));
}

void QtDesktop::OpenUrl(const std::string& url) {
  QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

void QtDesktop::StartProgram(const std::string& program, const std::vector<std::string>& args) {
  QStringList list;
  for (const auto& a : args) list << QString::fromStdString(a);
  // The arguments go as a list with no shell in between, so one containing spaces stays whole.
  QProcess::startDetached(QString::fromStdString(program), list);
}

std::string QtDesktop::BrowseForFolder(const std::string& title, const std::string& root,
                                       const std::string& initial) {
  // The chooser has no separate root: it starts in the initial folder, else in the root.
  const std::string start = initial.empty() ? root : initial;
  // Cancelling the chooser yields an empty string.
  return QFileDialog::getExistingDirectory(parent_, QString::fromStdString(title),
                                           QString::fromStdString(start))
      .toStdString();
}

bool QtDesktop::ProgramExists(const std::string& program) const {
  return !QStandardPaths::findExecutable(QString::fromStdString(program)).isEmpty();
}

bool HasWindowSystem() {
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void InstallQtTranslations() {
  static bool installed = false;
  // The flag is set only once an application object exists, so a call that comes too early can be
  // repeated later.
  if (installed || QCoreApplication::instance() == nullptr) return;
  installed = true;
  // Installing a translator does not transfer ownership: the application frees it as its parent,
  // and one that fails to load is deleted at once.
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (translator->load(QStringLiteral("qtbase_zh_CN"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(translator);
  else
    delete translator;
}

}  // namespace window
