// The desktop side of the event logger: a notice goes to the desktop's notification service
// (org.freedesktop.Notifications on the session bus) when there is one, else into a small
// frameless popup of our own near the corner of the screen's work area. GUI thread only.
#pragma once

#include <QDBusConnection>
#include <QRect>
#include <QWidget>
#include <optional>

#include "store/EventLogger.h"
#include "window/NoticePlace.h"

class QLabel;

namespace window {

// Where the stackIndex-th notice still shown goes: at the bottom right corner of the work area
// with a small margin, each further one above the previous. Nothing when it would not fit.
std::optional<QRect> NoticeGeometry(const QRect& workArea, int stackIndex, int width, int height);

// A frameless, always-on-top notice that does not take the focus; it closes itself after its
// time-out or when its text is clicked, and deletes itself when closed.
class EventNotifierPopup : public QWidget {
  Q_OBJECT
 public:
  EventNotifierPopup(const QString& title, const QString& text, int timeOutSeconds);
  ~EventNotifierPopup() override;
  // Notices shown now, oldest first.
  static const QList<EventNotifierPopup*>& Shown();
  QString Title() const;
  QString Text() const;
  // The stack place it was shown in (0: the corner).
  int Slot() const { return slot_; }
  void SetSlot(int slot) { slot_ = slot; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* title_;
  QLabel* text_;
  int slot_ = 0;
};

class EventNotifier : public store::Notifier {
 public:
  // useDesktopService false: always the popup of our own; true: the session bus's service.
  explicit EventNotifier(bool useDesktopService = true);
  // The notification service of the given bus, else the popup.
  explicit EventNotifier(const QDBusConnection& bus);
  bool ShowNotice(const std::string& title, const std::string& text,
                  const store::NoticeSettings& settings) override;

 private:
  bool SendToDesktopService(const QString& title, const QString& text, int timeOutSeconds);
  bool ShowPopup(const QString& title, const QString& text, const store::NoticeSettings& settings);

  bool useDesktopService_;
  std::optional<QDBusConnection> bus_;  // none: the session bus, looked up when needed
};

}  // namespace window
