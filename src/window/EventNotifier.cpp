// Notices through the desktop's notification service or a popup of our own.
#include "window/EventNotifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "window/QtDesktop.h"

namespace window {

namespace {
constexpr const char* kNotifyService = "org.freedesktop.Notifications";

QList<EventNotifierPopup*>& ShownList() {
  static QList<EventNotifierPopup*> shown;
  return shown;
}
}  // namespace

std::optional<QRect> NoticeGeometry(const QRect& workArea, int stackIndex, int width, int height) {
  const auto place = NoticeBounds({workArea.x(), workArea.y(), workArea.width(), workArea.height()},
                                  stackIndex, width, height);
  if (!place) return std::nullopt;
  return QRect(place->Left, place->Top, place->Width, place->Height);
}

EventNotifierPopup::EventNotifierPopup(const QString& title, const QString& text,
                                       int timeOutSeconds)
    // A tool window stays out of the task bar; without a window system there is
    // no task bar, and showing a tool window there only warns that it cannot be raised.
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus |
                           (HasWindowSystem() ? Qt::Tool : Qt::Widget)),
      title_(new QLabel(title, this)),
      text_(new QLabel(text, this)) {
  setWindowTitle(title);
  setAccessibleDescription(text);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_DeleteOnClose);
  setFocusPolicy(Qt::NoFocus);
  QFont bold = title_->font();
  bold.setBold(true);
  title_->setFont(bold);
  text_->setWordWrap(true);
  text_->setTextFormat(Qt::PlainText);
  text_->setCursor(Qt::PointingHandCursor);
  text_->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 6, 8, 6);
  layout->addWidget(title_);
  layout->addWidget(text_, 1);
  QTimer::singleShot(timeOutSeconds * 1000, this, &QWidget::close);
  ShownList().append(this);
}

EventNotifierPopup::~EventNotifierPopup() {
  ShownList().removeAll(this);
}

const QList<EventNotifierPopup*>& EventNotifierPopup::Shown() {
  return ShownList();
}

QString EventNotifierPopup::Title() const {
  return title_->text();
}
QString EventNotifierPopup::Text() const {
  return text_->text();
}

bool EventNotifierPopup::eventFilter(QObject* watched, QEvent* event) {
  // The text is no hyperlink: a click on it only closes the notice.
  if (watched == text_ && event->type() == QEvent::MouseButtonRelease) {
    close();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

EventNotifier::EventNotifier(bool useDesktopService) : useDesktopService_(useDesktopService) {}

EventNotifier::EventNotifier(const QDBusConnection& bus) : useDesktopService_(true), bus_(bus) {}

bool EventNotifier::ShowNotice(const std::string& title, const std::string& text,
                               const store::NoticeSettings& settings) {
  const QString t = QString::fromStdString(title);
  const QString body = QString::fromStdString(text);
  if (useDesktopService_ && SendToDesktopService(t, body, settings.TimeOut)) return true;
  return ShowPopup(t, body, settings);
}

bool EventNotifier::SendToDesktopService(const QString& title, const QString& text,
                                         int timeOutSeconds) {
  QDBusConnection bus = bus_ ? *bus_ : QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface() ||
      !bus.interface()->isServiceRegistered(kNotifyService))
    return false;
  QDBusMessage call = QDBusMessage::createMethodCall(
      kNotifyService, "/org/freedesktop/Notifications", kNotifyService, "Notify");
  // Servers may read markup in the body; escaped, the text stays plain (no links).
  call << QString("moviromenu") << 0u << QString() << title << text.toHtmlEscaped() << QStringList()
       << QVariantMap() << timeOutSeconds * 1000;
  // Not waited for: the notice lives on by itself.
  return bus.send(call);
}

bool EventNotifier::ShowPopup(const QString& title, const QString& text,
                              const store::NoticeSettings& settings) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return false;
  // A notice that has left frees its place for the next one; closed notices may
  // still wait for their deletion, so only the visible ones hold a place.
  std::vector<int> taken;
  for (const EventNotifierPopup* shown : EventNotifierPopup::Shown())
    if (shown->isVisible()) taken.push_back(shown->Slot());
  const int index = settings.CascadePopups ? FirstFreeNoticeSlot(taken) : 0;
  const auto place =
      NoticeGeometry(screen->availableGeometry(), index, settings.Width, settings.Height);
  if (!place) return false;
  auto* popup = new EventNotifierPopup(title, text, settings.TimeOut);
  popup->SetSlot(index);
  popup->setGeometry(*place);
  popup->setFixedSize(settings.Width, settings.Height);
  popup->show();
  return true;
}

}  // namespace window
