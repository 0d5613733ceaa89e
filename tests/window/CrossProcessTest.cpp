// The window against other processes: Save delivers the ticked movies to a
// companion in another process; "ref1" posted from another process reaches
// the window's refresh rule.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "platform/PosixWindowMessages.h"
#include "window/CompanionLinkPort.h"
#include "window/FakeDesktop.h"
#include "window/QtTestApp.h"
#include "window/UnitShowAllSwf.h"

namespace window {
namespace {

class CrossProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    windows = std::make_unique<platform::PosixWindowMessages>(dir.path().toStdString());
    port = std::make_unique<CompanionLinkPort>(*windows);
  }
  std::unique_ptr<TFormShowAllSwf> Open(int movies) {
    TFormShowAllSwfServices services;
    services.Desktop = &desktop;
    services.Companion = port.get();
    services.Messages = windows.get();
    auto form = std::make_unique<TFormShowAllSwf>(services);
    std::vector<std::string> urls;
    for (int i = 0; i < movies; ++i)
      urls.push_back("http://example.test/m" + std::to_string(i) + ".swf");
    form->SetUrls(urls);
    form->BuildFlashItems();
    form->show();
    return form;
  }
  static int RunPeer(const QStringList& args) {
    QProcess peer;
    peer.start(WINDOW_TEST_PEER, args);
    EXPECT_TRUE(peer.waitForFinished(10000));
    return peer.exitCode();
  }

  QTemporaryDir dir;
  std::unique_ptr<platform::PosixWindowMessages> windows;
  std::unique_ptr<CompanionLinkPort> port;
  test::FakeDesktop desktop;
};

TEST_F(CrossProcessTest, SaveDeliversTwoOfFiveTickedToCompanionProcess) {
  QProcess companion;
  companion.start(WINDOW_TEST_PEER, {"companion", dir.path()});
  ASSERT_TRUE(companion.waitForReadyRead(10000));
  ASSERT_EQ(companion.readLine(), "ready\n");

  auto form = Open(5);
  const auto boxes = form->pnlContainer->findChildren<QCheckBox*>();
  ASSERT_EQ(boxes.size(), 5);
  boxes[3]->setChecked(true);
  boxes[0]->setChecked(true);
  auto* user = new QTreeWidgetItem(form->NodeAtOverallPosition(3), QStringList{"Cartoons"});
  user->setData(0, Qt::UserRole, 7);
  form->tvwclass->setCurrentItem(user);
  QTest::mouseClick(form->btnSave, Qt::LeftButton);
  EXPECT_FALSE(form->isVisible());

  windows->SendMessageA(windows->FindWindowA("TMoviroMainForm"), platform::WM_CLOSE, 0, 0);
  ASSERT_TRUE(companion.waitForFinished(10000));
  EXPECT_EQ(companion.readAll().toStdString(),
            "http://example.test/m0.swf\t7\nhttp://example.test/m3.swf\t7\n");
  EXPECT_TRUE(desktop.Errors.empty());
}

TEST_F(CrossProcessTest, SaveWithoutCompanionStillCloses) {
  auto form = Open(1);
  form->pnlContainer->findChild<QCheckBox*>()->setChecked(true);
  QTest::mouseClick(form->btnSave, Qt::LeftButton);
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(desktop.Errors.empty());
}

TEST_F(CrossProcessTest, RefreshPostedFromAnotherProcessReloadsTree) {
  auto form = Open(0);
  const int before = form->ReloadCount();
  // Another registered message reaches the window but is no refresh.
  ASSERT_EQ(RunPeer({"post", dir.path(), "TFormShowAllSwf", "other"}), 0);
  ASSERT_EQ(RunPeer({"post", dir.path(), "TFormShowAllSwf", "ref1"}), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return form->ReloadCount() > before; }, 10000));
  QTest::qWait(50);  // let a wrongly counted second message arrive too
  EXPECT_EQ(form->ReloadCount(), before + 1);
}

TEST_F(CrossProcessTest, EndpointClosesWithWindow) {
  auto form = Open(0);
  EXPECT_TRUE(windows->FindWindowA("TFormShowAllSwf"));
  form.reset();
  EXPECT_FALSE(windows->FindWindowA("TFormShowAllSwf"));
}

}  // namespace
}  // namespace window
