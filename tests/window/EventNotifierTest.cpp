// The notifier's own popups (no desktop notification service in tests).
#include "window/EventNotifier.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <cstdlib>

// fontconfig keeps its parsed configuration for the life of the process (see tests/lsan.supp);
// named here too so that the leak check holds however the test is started.
extern "C" const char* __lsan_default_suppressions() {
  // LeakSanitizer finds this function by its plain name, hence the C linkage. Each line is a kind
  // and a pattern; a leak whose stack passes through a matching module is not reported.
  return "leak:libfontconfig.so\n";
}

namespace window {
namespace {

// The popups are kept in a list shared by the whole process, so tests would see each other's
// notices if TearDown did not empty it.
class EventNotifierTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // No session bus: the notifier must fall back to its own popup.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/moviro-test-bus", 1);
    // QApplication keeps references to argc and argv for its whole life, so they must be static
    // rather than locals. The bus address is set before it is created because Qt opens the session
    // bus once and then keeps that connection.
    static int argc = 1;
    static char name[] = "window_eventnotifier_tests";
    static char* argv[] = {name, nullptr};
    // A process can have one application object, so an existing one is reused.
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
  void TearDown() override {
    for (auto* popup : EventNotifierPopup::Shown()) popup->close();
    QApplication::processEvents();
    // Outside a running exec loop, processEvents leaves deferred deletions pending; they have to
    // be sent by hand.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

TEST_F(EventNotifierTest, NoticesStackUpwardFromTheWorkAreaCorner) {
  const QRect work(0, 0, 1000, 700);
  // A margin of 8 separates notices from the edges and from one another: x is 1000 - 300 - 8 = 692
  // and y is 700 - 80 - 8 = 612. Place 1 is 88 higher, at 524.
  EXPECT_EQ(NoticeGeometry(work, 0, 300, 80), QRect(692, 612, 300, 80));
  EXPECT_EQ(NoticeGeometry(work, 1, 300, 80), QRect(692, 524, 300, 80));
  // The work area's own origin counts: the right edge is 100 + 400 = 500, giving 192, and the
  // bottom is 50 + 200 = 250, giving 162.
  EXPECT_EQ(NoticeGeometry(QRect(100, 50, 400, 200), 0, 300, 80), QRect(192, 162, 300, 80));
  // Place 7 would start at 612 - 7 * 88 = -4, above the work area. In the next case the area is
  // 200 wide, too narrow for 300.
  EXPECT_FALSE(NoticeGeometry(work, 7, 300, 80).has_value());  // no room left
  EXPECT_FALSE(NoticeGeometry(QRect(0, 0, 200, 700), 0, 300, 80).has_value());
}

TEST_F(EventNotifierTest, WithoutDesktopServiceAFramelessPopupShowsWithoutFocus) {
  EventNotifier notifier;
  store::NoticeSettings settings;
  ASSERT_TRUE(notifier.ShowNotice("信息 (Moviro)", "第一", settings));
  ASSERT_TRUE(notifier.ShowNotice("信息 (Moviro)", "第二", settings));
  // A fatal check, since the two lines below index into the list.
  ASSERT_EQ(EventNotifierPopup::Shown().size(), 2);
  EventNotifierPopup* first = EventNotifierPopup::Shown()[0];
  EventNotifierPopup* second = EventNotifierPopup::Shown()[1];
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->size(), QSize(300, 80));
  EXPECT_EQ(first->Title(), "信息 (Moviro)");
  EXPECT_EQ(second->Text(), "第二");
  // A notice must not take the keyboard from the program the user is working in.
  // WindowDoesNotAcceptFocus and ShowWithoutActivating cover that together: one refuses focus, the
  // other keeps show() from activating the window.
  const Qt::WindowFlags flags = first->windowFlags();
  EXPECT_TRUE(flags & Qt::FramelessWindowHint);
  EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(flags & Qt::WindowDoesNotAcceptFocus);
  EXPECT_TRUE(first->testAttribute(Qt::WA_ShowWithoutActivating));
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(first->geometry(), *NoticeGeometry(work, 0, 300, 80));
  EXPECT_EQ(second->geometry(), *NoticeGeometry(work, 1, 300, 80));
}

// A notice that has left frees its place: the next one takes the lowest free place,
// never one still held.
TEST_F(EventNotifierTest, NextNoticeTakesTheFirstFreePlace) {
  // The lowest number from 0 that is missing from the held places: {1, 2} lacks 0, and {0, 2}
  // lacks 1.
  EXPECT_EQ(FirstFreeNoticeSlot({}), 0);
  EXPECT_EQ(FirstFreeNoticeSlot({1, 2}), 0);
  EXPECT_EQ(FirstFreeNoticeSlot({0, 2}), 1);
  EventNotifier notifier(/*useDesktopService=*/false);
  store::NoticeSettings settings;
  ASSERT_TRUE(notifier.ShowNotice("t", "first", settings));
  ASSERT_TRUE(notifier.ShowNotice("t", "second", settings));
  EventNotifierPopup* first = EventNotifierPopup::Shown()[0];
  EventNotifierPopup* second = EventNotifierPopup::Shown()[1];
  // Frees place 0 while second still holds place 1. The third notice therefore goes to 0, and the
  // fourth has to skip both and take 2. Counting the visible notices instead would have put the
  // third on top of the second.
  first->close();
  ASSERT_TRUE(notifier.ShowNotice("t", "third", settings));
  // Shown() runs in order of appearance, not of place, so the newest notice is the last entry
  // although it sits lowest on the screen.
  EventNotifierPopup* third = EventNotifierPopup::Shown().last();
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(third->geometry(), *NoticeGeometry(work, 0, 300, 80));
  EXPECT_EQ(second->geometry(), *NoticeGeometry(work, 1, 300, 80));
  ASSERT_TRUE(notifier.ShowNotice("t", "fourth", settings));
  EXPECT_EQ(EventNotifierPopup::Shown().last()->geometry(), *NoticeGeometry(work, 2, 300, 80));
}

TEST_F(EventNotifierTest, ClickOnTheTextClosesTheNotice) {
  EventNotifier notifier(/*useDesktopService=*/false);
  notifier.ShowNotice("t", "click me", store::NoticeSettings{});
  ASSERT_EQ(EventNotifierPopup::Shown().size(), 1);
  QLabel* text = nullptr;
  // The popup holds more than one label, so the right one is found by its text. Clicking the label
  // itself shows that a child widget does not swallow the press.
  for (auto* label : EventNotifierPopup::Shown()[0]->findChildren<QLabel*>())
    if (label->text() == "click me") text = label;
  ASSERT_NE(text, nullptr);
  QTest::mouseClick(text, Qt::LeftButton);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(EventNotifierPopup::Shown().isEmpty());
}

TEST_F(EventNotifierTest, NoticeLeavesByItselfAfterItsTimeOut) {
  EventNotifier notifier(false);
  store::NoticeSettings settings;
  settings.TimeOut = 0;  // the same timer as the usual 10 s, without waiting for it
  notifier.ShowNotice("t", "x", settings);
  ASSERT_EQ(EventNotifierPopup::Shown().size(), 1);
  // The condition sends deferred deletions on each poll, so the list can empty whether a popup
  // leaves it on closing or on deletion. The five seconds are an upper limit, not a fixed delay.
  EXPECT_TRUE(QTest::qWaitFor(
      [] {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return EventNotifierPopup::Shown().isEmpty();
      },
      5000));
}

}  // namespace
}  // namespace window

namespace window {
namespace {

// A stand-in for the desktop's notification service on a private bus.
class FakeNotifications : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  QStringList calls;

 public slots:
  // Qt matches a D-Bus call to a slot by its parameter types, so their order and types are the
  // contract with the caller, even for the unnamed ones. The returned id is nonzero, as the
  // notification specification requires.
  uint Notify(const QString& app, uint, const QString&, const QString& summary, const QString& body,
              const QStringList&, const QVariantMap&, int timeout) {
    calls << app + "|" + summary + "|" + body + "|" + QString::number(timeout);
    return 1;
  }
};

TEST_F(EventNotifierTest, NoticeGoesToTheDesktopServiceWhenThereIsOne) {
  // The daemon prints its address and then its process id, each on a line of standard output. The
  // id is needed because a forked daemon outlives the pipe and has to be stopped by signal at the
  // end.
  FILE* daemon =
      ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
  char address[512] = {}, pid[32] = {};
  // Reads in the order of printing. A missing program still gives a valid pipe from popen, with
  // nothing to read, so the fgets results decide whether to skip.
  if (!daemon || !std::fgets(address, sizeof address, daemon) ||
      !std::fgets(pid, sizeof pid, daemon)) {
    if (daemon) ::pclose(daemon);
    GTEST_SKIP() << "no dbus-daemon to run a private bus";
  }
  ::pclose(daemon);
  // fgets keeps the line end, which must not become part of the address.
  const QString busAddress = QString::fromUtf8(address).trimmed();
  {
    QDBusConnection service = QDBusConnection::connectToBus(busAddress, "service");
    ASSERT_TRUE(service.isConnected());
    FakeNotifications fake;
    ASSERT_TRUE(service.registerService("org.freedesktop.Notifications"));
    ASSERT_TRUE(service.registerObject("/org/freedesktop/Notifications", &fake,
                                       QDBusConnection::ExportAllSlots));
    // A second named connection, so the call really crosses the bus from one client to another.
    QDBusConnection client = QDBusConnection::connectToBus(busAddress, "client");
    EventNotifier notifier(client);
    EXPECT_TRUE(notifier.ShowNotice("信息 (Moviro)", "a <b>", store::NoticeSettings{}));
    // The receiving object lives in this same thread, so its slot runs only when the event loop
    // turns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fake.calls.isEmpty(); }, 5000));
    ASSERT_EQ(fake.calls.size(), 1);
    // The body is escaped because a notification service may read it as markup: "<b>" must appear
    // as typed. The timeout is in milliseconds, 10 s becoming 10000.
    EXPECT_EQ(fake.calls[0], "moviromenu|信息 (Moviro)|a &lt;b&gt;|10000");
    EXPECT_TRUE(EventNotifierPopup::Shown().isEmpty());  // no popup of our own as well
  }
  // The block above has ended, so its connection objects are gone; dropping the names releases the
  // connections before the daemon is stopped.
  QDBusConnection::disconnectFromBus("client");
  QDBusConnection::disconnectFromBus("service");
  ::kill(std::atoi(pid), SIGTERM);
}

}  // namespace
}  // namespace window

#include "EventNotifierTest.moc"
