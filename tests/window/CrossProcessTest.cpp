// The window against the stand-in companion application in another process:
// Save delivers the ticked movies to it; "ref1" that it posts to the window
// class reaches the window's refresh rule.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "companion/TestCompanionCommands.h"
#include "engine/TinySession.h"
#include "platform/posix/PosixServices.h"
#include "platform/posix/PosixWindowMessages.h"
#include "store/AppDao.h"
#include "store/CategoryDelegate.h"
#include "window/CompanionLinkPort.h"
#include "window/FakeDesktop.h"
#include "window/QtTestApp.h"
#include "window/UnitShowAllSwf.h"

namespace window {
namespace {

// Runs the movie window in the test process and a companion program as a child process, joined by
// message endpoints in a temporary runtime directory. SetUp must prepare that directory and the
// child's environment before starting the program, then wait until its log says it is ready. Tests
// act on the window or send WM_COPYDATA commands to the companion. What the companion received is
// read from its log, and what came back is seen in the window's reload count and tree.
class CrossProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // The companion finds its endpoints under $XDG_RUNTIME_DIR/moviro.
    const QString runtime = dir.filePath("run");
    ASSERT_TRUE(QDir().mkpath(runtime + "/moviro"));
    // Owner-only rights on both levels, as the XDG rules ask of a runtime directory; mkpath alone
    // would leave them to the umask.
    for (const QString& path : {runtime, runtime + "/moviro"})
      QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    windows = std::make_unique<platform::PosixWindowMessages>((runtime + "/moviro").toStdString());
    port = std::make_unique<CompanionLinkPort>(*windows);

    // Its log goes beside its program, so each test runs its own copy.
    const QString program = dir.filePath("moviro.exe");
    ASSERT_TRUE(QFile::copy(TEST_COMPANION_PATH, program));
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime);
    // The environment takes effect at start, so it has to be set before that call.
    companion.setProcessEnvironment(env);
    companion.start(program, {});
    // Starting the process does not mean it is listening yet. Waiting for "ready" keeps a test
    // from looking for the companion's window class too soon.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Log().contains("ready"); }, 10000))
        << Log().toStdString();
  }
  void TearDown() override {
    // Also covers a SetUp that stopped at a failed assertion: the companion has not been started
    // then, and windows may still be null.
    if (companion.state() == QProcess::NotRunning) return;
    // Asks the companion to close in the normal way; kill is the last resort after ten seconds.
    windows->SendMessageA(windows->FindWindowA("TMoviroMainForm"), platform::WM_CLOSE, 0, 0);
    if (!companion.waitForFinished(10000)) companion.kill();
  }
  // Reads the file afresh on each call. A log that does not exist yet gives an empty string, so
  // SetUp can poll before the first line is written.
  QString Log() const {
    QFile file(dir.filePath("received.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
  // "add <category> <url as hex> ..." lines of the log, as "url category".
  QStringList Added() const {
    QStringList added;
    for (const QString& line : Log().split('\n')) {
      const QStringList parts = line.split(' ');
      // The url is hex so that splitting on blanks cannot cut it: "add 7 6869" gives "hi 7". Lines
      // such as "category add 7 ok" start with another word and are passed over.
      if (parts.size() >= 3 && parts[0] == "add")
        added << QString::fromUtf8(QByteArray::fromHex(parts[2].toLatin1())) + " " + parts[1];
    }
    return added;
  }
  // Urls are set before the items are built from them. The window gets pointers to fixture
  // members, and as a local of the test body it is gone before they are. Categories is left unset,
  // so these tests run without a category table.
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

  // Declared first and so destroyed last: the process and the endpoints are gone before the
  // directory is removed.
  QTemporaryDir dir;
  QProcess companion;
  std::unique_ptr<platform::PosixWindowMessages> windows;
  // Built over *windows, so it must come after that member, which also makes it go first.
  std::unique_ptr<CompanionLinkPort> port;
  test::FakeDesktop desktop;
};

TEST_F(CrossProcessTest, SaveDeliversTwoOfFiveTickedToCompanionProcess) {
  auto form = Open(5);
  const auto boxes = form->pnlContainer->findChildren<QCheckBox*>();
  ASSERT_EQ(boxes.size(), 5);
  // Box 3 is ticked before box 0, yet the log is expected to show m0 first: movies are sent in
  // their order in the window, not in the order of ticking.
  boxes[3]->setChecked(true);
  boxes[0]->setChecked(true);
  auto* user = new QTreeWidgetItem(form->NodeAtOverallPosition(3), QStringList{"Cartoons"});
  // The category id sent with each movie is the current item's user data; this 7 is the one
  // expected in the log lines.
  user->setData(0, Qt::UserRole, 7);
  form->tvwclass->setCurrentItem(user);
  QTest::mouseClick(form->btnSave, Qt::LeftButton);
  EXPECT_FALSE(form->isVisible());
  // Each record is handled before Save sends the next, so the log is complete now.
  EXPECT_EQ(Added(), (QStringList{"http://example.test/m0.swf 7", "http://example.test/m3.swf 7"}));
  EXPECT_TRUE(desktop.Errors.empty());
}

TEST_F(CrossProcessTest, CloseBoxSendsNothingToCompanion) {
  auto form = Open(2);
  // Ticks alone must not send anything; the window is then closed without Save.
  for (QCheckBox* box : form->pnlContainer->findChildren<QCheckBox*>()) box->setChecked(true);
  form->close();
  EXPECT_TRUE(Added().isEmpty());
}

TEST_F(CrossProcessTest, RefreshPostedFromCompanionReloadsTree) {
  auto form = Open(0);
  // Taken as a baseline because opening the window may already have loaded the tree; the test
  // counts from here.
  const int before = form->ReloadCount();
  const std::string target = "TFormShowAllSwf";
  platform::COPYDATASTRUCT request;
  request.dwData = companion::kPostRefreshCommand;
  // The name travels as 15 bytes without a closing zero, so the receiver has to go by cbData.
  request.cbData = static_cast<uint32_t>(target.size());
  request.lpData = target.data();
  windows->SendMessageA(windows->FindWindowA("TMoviroMainForm"), platform::WM_COPYDATA, 0,
                        reinterpret_cast<platform::LPARAM>(&request));
  EXPECT_TRUE(Log().contains("posted TFormShowAllSwf 1")) << Log().toStdString();
  // The companion posts its message, so it arrives only while the event loop runs; qWaitFor turns
  // the loop as it waits.
  EXPECT_TRUE(QTest::qWaitFor([&] { return form->ReloadCount() > before; }, 10000));
  EXPECT_EQ(form->ReloadCount(), before + 1);
}

TEST_F(CrossProcessTest, EndpointClosesWithWindow) {
  auto form = Open(0);
  EXPECT_TRUE(windows->FindWindowA("TFormShowAllSwf"));
  // Destroying the window, not merely hiding it, is what the endpoint's end is tied to here.
  form.reset();
  EXPECT_FALSE(windows->FindWindowA("TFormShowAllSwf"));
}

// The real category table on the file the companion shares: a category it adds in its own
// process shows in the tree once its "ref1" arrives.
TEST_F(CrossProcessTest, CategoryAddedByTheCompanionAppearsAfterItsRefresh) {
  const platform::Services system = platform::PosixServices(platform::IdleTimers());
  engine::Sessions().SetServices(&system);
  store::TCollectionSettings settings{dir.filePath("moviro.dat").toStdString(), "wkp"};
  store::TAppDao app(platform::PosixFileSystem());
  // Prepares the database before the data access object is made and before the companion is asked
  // to write to it.
  app.InitDatabase(settings);
  store::TCategoryDao dao(app, settings);
  store::TCategoryDelegate delegate(dao);
  TFormShowAllSwfServices services;
  services.Desktop = &desktop;
  services.Companion = port.get();
  services.Messages = windows.get();
  services.Categories = &delegate;
  // Declared after the delegate, the data access object and the database it works on, so it is
  // destroyed before them.
  TFormShowAllSwf form(services);
  form.show();
  const int before = form.ReloadCount();
  // Tab-separated fields: the command, id 7, parent 5 (Game), the name, the path, and the window
  // class that gets the refresh. Tabs leave room for blanks inside a name.
  const std::string command = "add\t7\t5\tPuzzles\t/p/\tTFormShowAllSwf";
  platform::COPYDATASTRUCT request;
  request.dwData = companion::kCategoryCommand;
  request.cbData = static_cast<uint32_t>(command.size());
  request.lpData = const_cast<char*>(command.data());
  windows->SendMessageA(windows->FindWindowA("TMoviroMainForm"), platform::WM_COPYDATA, 0,
                        reinterpret_cast<platform::LPARAM>(&request));
  EXPECT_TRUE(Log().contains("category add 7 ok")) << Log().toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.ReloadCount() > before; }, 10000));
  // Puzzles sits below Game, and findItems looks at top-level items alone unless MatchRecursive is
  // given.
  const auto found = form.tvwclass->findItems("Puzzles", Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_EQ(found.size(), 1);
  EXPECT_EQ(found[0]->parent()->text(0), "Game");
  EXPECT_EQ(found[0]->data(0, Qt::UserRole).toInt(), 7);
  form.close();
}

}  // namespace
}  // namespace window
