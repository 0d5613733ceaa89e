// The Flash list window offscreen: design values, the grid for 0, 1 and 3
// movies, Save, category ids, the movie menu by right-button press and by
// context menu, the error box, the close box and the movie preview.
#include "window/UnitShowAllSwf.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRawFont>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include "window/CjkFont.h"
#include "window/FakeDesktop.h"
#include "window/FlashPlayer.h"
#include "window/QtTestApp.h"
#include "window/WindowScript.h"

namespace window {
namespace {

using test::FakeCompanion;
using test::FakeDesktop;
using test::SentRecord;

// Exercises the real window with real Qt events while the desktop and the companion stay fakes.
// FormTest::Open builds a form on the fixture's fakes, gives it URLs, fills the grid and shows it;
// a test then clicks, sends context menu events or triggers actions, and checks the widgets and
// the fakes' records. Events go to the widget under the pointer in that widget's own coordinates,
// so the form has to map them to the grid itself. Menus are hidden again by the test once their
// actions have been triggered.
std::vector<std::string> Urls(int n) {
  std::vector<std::string> urls;
  for (int i = 0; i < n; ++i)
    urls.push_back("http://127.0.0.1:9/movies/clip" + std::to_string(i) + ".swf");
  return urls;
}

// The form gets plain pointers to the two fakes. Tests hold the form in a local unique_ptr, so it
// is destroyed before the fixture's members.
class FormTest : public ::testing::Test {
 protected:
  std::unique_ptr<TFormShowAllSwf> Open(int movies) { return Open(Urls(movies)); }
  std::unique_ptr<TFormShowAllSwf> Open(const std::vector<std::string>& urls) {
    TFormShowAllSwfServices services;
    services.Desktop = &desktop;
    services.Companion = &companion;
    auto form = std::make_unique<TFormShowAllSwf>(services);
    // The URLs must be set before the grid is built from them, and show comes last so that the
    // tests see the finished layout.
    form->SetUrls(urls);
    form->BuildFlashItems();
    form->show();
    return form;
  }
  // Limited to direct children because widgets inside a cell can be QFrames too, as QLabel is, and
  // would be counted as cells. The order is that of creation, so index k is item k.
  static std::vector<QFrame*> Cells(TFormShowAllSwf& form) {
    const auto list =
        form.pnlContainer->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly);
    return std::vector<QFrame*>(list.begin(), list.end());
  }
  // Searches the nested nodes as well and gives the first exact match, or null if there is none.
  static QTreeWidgetItem* Node(TFormShowAllSwf& form, const char* text) {
    const auto found = form.tvwclass->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
  }

  FakeDesktop desktop;
  FakeCompanion companion;
};

TEST_F(FormTest, DesignValues) {
  auto form = Open(0);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("保存此页面中的 Flashes"));
  EXPECT_EQ(form->size(), QSize(571, 384));
  // Equal minimum and maximum sizes are what makes the window fixed in size.
  EXPECT_EQ(form->minimumSize(), form->maximumSize());
  const Qt::WindowFlags flags = form->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(form->font().pixelSize(), 12);

  // Inside pnlSplit the parts join without gaps: the list takes 0 to 337, the splitter 5 more, and
  // the tree 207 from 342, which ends at the panel's width of 549.
  const std::pair<QWidget*, QRect> geometry[] = {
      {form->pnlSplit, {6, 7, 549, 305}},   {form->spl1, {337, 0, 5, 305}},
      {form->tvwclass, {342, 0, 207, 305}}, {form->Bevel1, {8, 320, 545, 10}},
      {form->Bevel2, {8, 344, 395, 26}},    {form->btnSave, {416, 344, 67, 25}},
      {form->btnClose, {488, 344, 67, 25}}};
  for (const auto& [widget, rect] : geometry)
    EXPECT_EQ(widget->geometry(), rect) << widget->objectName().toStdString();
  // Position alone, since the size of the label depends on its font and text.
  EXPECT_EQ(form->lblStatus->pos(), QPoint(18, 351));
  EXPECT_EQ(form->btnSave->text(), QStringLiteral("保存(&S)"));
  EXPECT_EQ(form->btnClose->text(), QStringLiteral("关闭(&C)"));
  EXPECT_FALSE(form->lsb_FlashsInWeb->isVisible());
  EXPECT_EQ(form->scrbFlashList->verticalScrollBar()->singleStep(), 6);
  EXPECT_EQ(form->tvwclass->indentation(), 19);

  QStringList menu;
  for (QAction* a : form->popFlashList->actions())
    menu << (a->isSeparator() ? QStringLiteral("-") : a->text());
  EXPECT_EQ(menu, (QStringList{"复制 &Url", "-", "用默认浏览器打开此 &Flash",
                               "用 &Internet Explorer 打开此 Flash"}));
  QStringList treeMenu;
  for (QAction* a : form->poptreeview->actions()) treeMenu << a->text();
  EXPECT_EQ(treeMenu, (QStringList{"添加新类别(&A)", "删除此类别(&D)"}));
  EXPECT_FALSE(form->DeleteCategoryMenu->icon().isNull());
}

TEST_F(FormTest, FixedTreeNodesWithDataAndDownloadedSelected) {
  auto form = Open(0);
  const std::tuple<int, const char*, int> nodes[] = {
      {0, "Moviro", 0}, {1, "Downloading", 1}, {2, "Downloaded", 2}, {3, "Mtv", 0},
      {4, "Games", 0},  {5, "Fun", 0},         {6, "Deleted", 3}};
  for (const auto& [position, text, data] : nodes) {
    // The overall position counts nested nodes in the order they are listed, so one index reaches
    // the whole tree. Seven nodes take 0 to 6, and 7 must give null.
    QTreeWidgetItem* node = form->NodeAtOverallPosition(position);
    ASSERT_NE(node, nullptr) << position;
    EXPECT_EQ(node->text(0), QString::fromUtf8(text));
    // Mtv, Games and Fun carry 0 like the root, so they count as reserved until a real id is
    // stored in them.
    EXPECT_EQ(node->data(0, Qt::UserRole).toInt(), data);
    EXPECT_FALSE(node->icon(0).isNull());
    // Expansion matters just for nodes with children; a leaf passes either way.
    EXPECT_TRUE(node->childCount() == 0 || node->isExpanded()) << text;
  }
  EXPECT_EQ(form->NodeAtOverallPosition(7), nullptr);
  ASSERT_EQ(form->tvwclass->selectedItems().size(), 1);
  EXPECT_EQ(form->tvwclass->selectedItems().first()->text(0), "Downloaded");
  // Opening the window loads the tree exactly once.
  EXPECT_EQ(form->ReloadCount(), 1);
}

TEST_F(FormTest, WindowFontHasGlyphsForEveryChineseText) {
  // The family "宋体" resolves to must draw the texts itself; without a CJK
  // font it falls back to one whose glyphs for them are boxes.
  auto form = Open(0);
  const QFont font = form->lblStatus->font();
  // A QRawFont is one physical font without Qt's fallback to others, so supportsCharacter tells
  // whether this font itself has the glyph.
  const QRawFont raw = QRawFont::fromFont(font);
  ASSERT_TRUE(raw.isValid());
  const QString texts = QStringLiteral(
      "保存此页面中的 Flashes 关闭 未发现个 复制用默认浏览器打开 添加新类别删除 确定");
  for (const char32_t c : texts.toUcs4())
    EXPECT_TRUE(raw.supportsCharacter(c))
        << "no glyph for U+" << std::hex << static_cast<unsigned>(c) << " in "
        << QFontInfo(font).family().toStdString();
}

TEST_F(FormTest, MessageBoxButtonsSpeakChinese) {
  auto form = Open(0);
  // Context and source text must match what Qt looks up for its standard buttons, ampersand
  // included, or the translation is not found.
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("确定"));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("是(&Y)"));
}

TEST_F(FormTest, RightClickSelectsTreeNodeContextMenuEventOpensTreeMenu) {
  auto form = Open(0);
  QTreeWidgetItem* deleted = Node(*form, "Deleted");
  // visualItemRect is in viewport coordinates, which is why the click and the event below go to
  // the viewport and not to the tree.
  const QPoint at = form->tvwclass->visualItemRect(deleted).center();
  QTest::mouseClick(form->tvwclass->viewport(), Qt::RightButton, Qt::NoModifier, at);
  ASSERT_EQ(form->tvwclass->selectedItems().size(), 1);
  EXPECT_EQ(form->tvwclass->selectedItems().first(), deleted);
  // The node holds 3, a reserved value, which maps to 2.
  EXPECT_EQ(form->GetSelectedCategoryId(), 2);

  // A simulated mouse click does not produce a context menu event, so it is sent separately.
  QContextMenuEvent event(QContextMenuEvent::Mouse, at,
                          form->tvwclass->viewport()->mapToGlobal(at));
  QApplication::sendEvent(form->tvwclass->viewport(), &event);
  EXPECT_TRUE(form->poptreeview->isVisible());
  EXPECT_FALSE(form->popFlashList->isVisible());
  form->poptreeview->hide();
}

struct GridCase {
  int Movies;
  const char* Status;
  bool SaveEnabled;
  int ScrollWidth;
  QSize Container;
  std::vector<QPoint> Cells;
};

TEST_F(FormTest, GridForZeroOneAndThreeMovies) {
  // One movie needs 4 + 164 by 4 + 184, thus 168 x 188. Three need two columns and two rows, 332 x
  // 372, and the scroll box widens by 16.
  const GridCase cases[] = {
      {0, "未发现 Flash。", false, 337, {0, 0}, {}},
      {1, "发现 1 个 Flash。", true, 337, {168, 188}, {{4, 4}}},
      {3, "发现 3 个 Flash。", true, 353, {332, 372}, {{4, 4}, {168, 4}, {4, 188}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Movies);
    auto form = Open(c.Movies);
    EXPECT_EQ(form->lblStatus->text(), QString::fromUtf8(c.Status));
    EXPECT_EQ(form->btnSave->isEnabled(), c.SaveEnabled);
    EXPECT_EQ(form->scrbFlashList->width(), c.ScrollWidth);
    // The tree starts behind the 5 px splitter and gives up the width the list gains: its left
    // edge moves from 342 to 358.
    EXPECT_EQ(form->tvwclass->geometry().left(), c.ScrollWidth + 5);
    // QRect::right() is left + width - 1, so 342 + 207 gives 548. The right edge stays there in
    // the wider layout too.
    EXPECT_EQ(form->tvwclass->geometry().right(), 548);
    EXPECT_EQ(form->pnlContainer->geometry(), QRect(QPoint(0, 0), c.Container));
    const auto cells = Cells(*form);
    ASSERT_EQ(cells.size(), c.Cells.size());
    for (std::size_t k = 0; k < cells.size(); ++k) {
      EXPECT_EQ(cells[k]->geometry(), QRect(c.Cells[k], QSize(160, 180)));
      EXPECT_EQ(cells[k]->toolTip().toStdString(), Urls(c.Movies)[k]);
      auto* box = cells[k]->findChild<QCheckBox*>();
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->geometry(), QRect(5, 161, 150, 17));
      EXPECT_EQ(box->text(), QStringLiteral("clip%1.swf").arg(k));
      EXPECT_FALSE(box->isChecked());
      auto* player = form->PlayerOf(static_cast<int>(k));
      ASSERT_NE(player, nullptr);
      EXPECT_EQ(player->parentWidget(), cells[k]);
      EXPECT_EQ(player->height(), 160);
      // The player starts inside the cell's frame, so its offset is the frame width, not 0.
      EXPECT_EQ(player->y(), cells[k]->frameWidth());
      EXPECT_EQ(player->Movie().toStdString(), Urls(c.Movies)[k]);
      // The same name that AppMessageWantsPopup accepts in the logic tests, with the same case.
      EXPECT_EQ(player->property("windowClassName").toString(), "MacromediaFlashPlayerActiveX");
    }
    // No horizontal scrolling is needed for two columns.
    EXPECT_FALSE(form->scrbFlashList->horizontalScrollBar()->isVisible());
  }
}

TEST_F(FormTest, SaveSendsTwoOfFiveTickedInGridOrderAndCloses) {
  auto form = Open(5);
  auto cells = Cells(*form);
  // Item 4 is ticked before item 1, yet item 1 must be sent first. One box is set in code and the
  // other by a real click near its left edge, where the indicator is.
  cells[4]->findChild<QCheckBox*>()->setChecked(true);
  QTest::mouseClick(cells[1]->findChild<QCheckBox*>(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(7, 8));
  form->tvwclass->setCurrentItem(Node(*form, "Mtv"));
  // Mtv starts with 0, which would be sent as 2; the stored 4 is above the reserved values and
  // goes out unchanged.
  Node(*form, "Mtv")->setData(0, Qt::UserRole, 4);
  QTest::mouseClick(form->btnSave, Qt::LeftButton);
  EXPECT_EQ(companion.Sent, (std::vector<SentRecord>{{Urls(5)[1], 4}, {Urls(5)[4], 4}}));
  EXPECT_FALSE(form->isVisible());
}

TEST_F(FormTest, CategoryIdFollowsSelectedNode) {
  auto form = Open(1);
  // Passing the parent adds the node to the tree, which then owns and deletes it.
  auto* user = new QTreeWidgetItem(Node(*form, "Games"), QStringList{"Cartoons"});
  user->setData(0, Qt::UserRole, 7);
  const std::pair<QTreeWidgetItem*, int> cases[] = {{Node(*form, "Moviro"), 2},
                                                    {Node(*form, "Downloading"), 2},
                                                    {Node(*form, "Deleted"), 2},
                                                    {user, 7}};
  for (const auto& [node, id] : cases) {
    form->tvwclass->setCurrentItem(node);
    EXPECT_EQ(form->GetSelectedCategoryId(), id) << node->text(0).toStdString();
  }
  // This removes the selection but not the current item, so the -1 shows that the id follows the
  // selection.
  form->tvwclass->clearSelection();
  EXPECT_EQ(form->GetSelectedCategoryId(), -1);
}

TEST_F(FormTest, RightPressOnPlayerOfScrolledGridActsOnThatItem) {
  auto form = Open(6);
  // 184 is the height of one row with its gap, so row 1 moves to the top. Six movies make a grid 4
  // + 3 * 184 = 556 high, tall enough to scroll that far.
  form->scrbFlashList->verticalScrollBar()->setValue(184);
  TFlashPlayer* player = form->PlayerOf(3);  // row 1, column 1
  ASSERT_TRUE(player->isVisible());
  // The point is relative to the player, so the scroll offset has to enter through the mapping to
  // the container. Forgetting it would pick item 1 instead of 3.
  QTest::mousePress(player, Qt::RightButton, Qt::NoModifier, QPoint(30, 40));
  // The menu has to open without blocking, or this line would not be reached while it is visible.
  ASSERT_TRUE(form->popFlashList->isVisible());
  form->CopyUrl1->trigger();
  form->popFlashList->hide();
  EXPECT_EQ(desktop.Clipboard, std::vector<std::string>{Urls(6)[3]});
  EXPECT_TRUE(desktop.Errors.empty());

  // A left press is the player's own.
  QTest::mousePress(form->PlayerOf(0), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_FALSE(form->popFlashList->isVisible());
}

TEST_F(FormTest, ContextMenuOfCellsIsTheGridMenu) {
  auto form = Open(3);
  QCheckBox* box = Cells(*form)[2]->findChild<QCheckBox*>();
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3, 3), box->mapToGlobal(QPoint(3, 3)));
  // Sent to the check box, not to the cell or the container, to show that a right click on a
  // cell's child opens the grid menu too. Item 2 is the first cell of row 1.
  QApplication::sendEvent(box, &event);
  ASSERT_TRUE(form->popFlashList->isVisible());
  form->Openthisflashindefaultplayer1->trigger();
  // The second command uses the same popup point as the first; triggering a command does not clear
  // it.
  form->OpenthisflashinInternetExplorer1->trigger();
  form->popFlashList->hide();
  EXPECT_EQ(desktop.OpenedUrls, std::vector<std::string>{Urls(3)[2]});
  ASSERT_EQ(desktop.Started.size(), 1u);
  EXPECT_EQ(desktop.Started[0].second, std::vector<std::string>{Urls(3)[2]});
}

// A caption wider than its box ends in "…" after whole characters; a short one stays whole.
TEST_F(FormTest, LongCaptionsAreElided) {
  const std::string name = "一个非常非常长的动画文件名字_with_a_long_latin_tail_too.swf";
  auto form = Open({"http://h/" + name, "http://h/short.swf"});
  const auto boxes = form->pnlContainer->findChildren<QCheckBox*>();
  ASSERT_EQ(boxes.size(), 2);
  // The tool tip holds the full name even when the caption is cut, so it tells the two boxes apart
  // without relying on their order.
  QCheckBox* longBox = boxes[0]->toolTip() == QString::fromStdString(name) ? boxes[0] : boxes[1];
  QCheckBox* shortBox = longBox == boxes[0] ? boxes[1] : boxes[0];
  const QString shown = longBox->text();
  ASSERT_TRUE(shown.endsWith(QStringLiteral("…"))) << shown.toStdString();
  // chopped(1) takes off the ellipsis. What is left must be an unchanged beginning of the name,
  // which fails if the cut damaged a character.
  EXPECT_TRUE(QString::fromStdString(name).startsWith(shown.chopped(1))) << shown.toStdString();
  EXPECT_LE(longBox->sizeHint().width(), longBox->width());
  EXPECT_EQ(shortBox->text(), QStringLiteral("short.swf"));
}

TEST_F(FormTest, BrowserCommandIsDisabledWithoutTheProgram) {
  auto form = Open(1);
  // The program disappears after the window was built, so the command's state must be worked out
  // anew each time the menu opens, not once at the start.
  desktop.Programs.clear();
  form->PopupFlashList(form->pnlContainer->mapToGlobal(QPoint(10, 10)));
  EXPECT_FALSE(form->OpenthisflashinInternetExplorer1->isEnabled());
  form->popFlashList->hide();
  desktop.Programs = {"iexplore.exe"};
  form->PopupFlashList(form->pnlContainer->mapToGlobal(QPoint(10, 10)));
  EXPECT_TRUE(form->OpenthisflashinInternetExplorer1->isEnabled());
  form->popFlashList->hide();
}

TEST_F(FormTest, PopupBelowLastRowShowsErrorBoxAndChangesNothing) {
  auto form = Open(3);
  // The container is 372 high, so 380 falls in a row that does not exist. Row 2, column 0 gives
  // index 2 * 2 + 0 = 4, while the last valid index is 2.
  const QPoint below(50, 380);  // under row 1 of the container
  QContextMenuEvent event(QContextMenuEvent::Mouse, below, form->pnlContainer->mapToGlobal(below));
  QApplication::sendEvent(form->pnlContainer, &event);
  ASSERT_TRUE(form->popFlashList->isVisible());
  for (QAction* command : {form->CopyUrl1, form->Openthisflashindefaultplayer1,
                           form->OpenthisflashinInternetExplorer1})
    command->trigger();
  form->popFlashList->hide();
  // One entry per command: an error ends the command that raised it, and the next one still runs.
  EXPECT_EQ(desktop.Errors, std::vector<std::string>(3, "List index out of bounds (4)"));
  EXPECT_TRUE(desktop.Clipboard.empty());
  EXPECT_TRUE(desktop.OpenedUrls.empty());
  EXPECT_TRUE(desktop.Started.empty());
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(Cells(*form).size(), 3u);
  EXPECT_EQ(form->lblStatus->text(), QStringLiteral("发现 3 个 Flash。"));
}

TEST_F(FormTest, ErrorOfAnyBoundCommandIsShownAndWindowStaysOpen) {
  auto form = Open(1);
  // The handler throws a plain runtime_error, not a list error, so BindCommand has to catch more
  // than EListError and pass the text on unchanged.
  form->BindCommand(form->AddaCategoryMenu, [] { throw std::runtime_error("表 category 不存在"); });
  form->AddaCategoryMenu->trigger();
  EXPECT_EQ(desktop.Errors, std::vector<std::string>{"表 category 不存在"});
  EXPECT_TRUE(form->isVisible());
}

TEST_F(FormTest, CloseBoxAndCloseButtonSendNothingEscapeIsNotBound) {
  auto form = Open(2);
  // Ticked first, so an empty Sent list means that closing does not save, not that there was
  // nothing to save.
  for (QCheckBox* box : form->pnlContainer->findChildren<QCheckBox*>()) box->setChecked(true);
  QTest::keyClick(form.get(), Qt::Key_Escape);
  EXPECT_TRUE(form->isVisible());
  form->close();  // what the close box does
  EXPECT_FALSE(form->isVisible());
  // The form can be shown again, so closing hides it without deleting it.
  form->show();
  QTest::mouseClick(form->btnClose, Qt::LeftButton);
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(companion.Sent.empty());
}

TEST_F(FormTest, ShowModalReturnsWhenSaveClosesTheWindow) {
  auto form = Open(2);
  // Open has already shown the window; it is hidden so that ShowModal can show it as modal.
  form->hide();
  form->pnlContainer->findChild<QCheckBox*>()->setChecked(true);
  // Queued, so that it runs inside the modal loop.
  QMetaObject::invokeMethod(form->btnSave, "click", Qt::QueuedConnection);
  form->ShowModal();
  EXPECT_FALSE(form->isVisible());
  // No node was chosen here, so the id is that of Downloaded, which is selected when the window
  // opens.
  EXPECT_EQ(companion.Sent, (std::vector<SentRecord>{{Urls(2)[0], 2}}));
}

TEST_F(FormTest, PlayerShowsMovieHeaderOrNoPreview) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A plain 550 x 400 px movie at 24 fps with 1 frame.
  const QByteArray movie =
      QByteArray::fromHex("4657530a1e0000007800055f00000fa000001801004411080000004302ff");
  QFile file(dir.filePath("stage.swf"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(movie);
  file.close();
  const std::string good = QUrl::fromLocalFile(file.fileName()).toString().toStdString();
  const std::string missing =
      QUrl::fromLocalFile(dir.filePath("gone.swf")).toString().toStdString();
  // Opening a pipe for reading normally blocks until something opens it for writing, and nothing
  // does here. The player has to show no preview without hanging on it.
  ASSERT_EQ(mkfifo(dir.filePath("pipe.swf").toLocal8Bit().constData(), 0600), 0);
  const std::string pipe = QUrl::fromLocalFile(dir.filePath("pipe.swf")).toString().toStdString();
  auto form = Open({good, missing, "javascript:alert(1)", pipe});
  // Just the first two may still be loading here. The state is checked before waiting because a
  // signal sent earlier would not come again, and the wait would then run its full five seconds
  // and fail.
  for (int k = 0; k < 2; ++k) {
    if (form->PlayerOf(k)->Preview() == TFlashPlayer::TPreview::pvLoading) {
      QSignalSpy spy(form->PlayerOf(k), &TFlashPlayer::PreviewChanged);
      ASSERT_TRUE(spy.wait(5000)) << k;
    }
  }
  EXPECT_EQ(form->PlayerOf(0)->Preview(), TFlashPlayer::TPreview::pvReady);
  EXPECT_EQ(form->PlayerOf(0)->PreviewLines(),
            (QStringList{"FWS，版本 10", "550 x 400 像素", "24 帧/秒，1 帧"}));
  // A missing file, a URL that is not a file and a pipe end with the same single line, so the
  // preview does not tell the reasons apart.
  for (int k : {1, 2, 3}) {
    EXPECT_EQ(form->PlayerOf(k)->PreviewLines(), QStringList{"无预览"}) << k;
  }
  // The grab is the finished window; MOVIRO_WINDOW_SCREENSHOT keeps a copy to look at.
  const std::string shot = dir.filePath("window.png").toStdString();
  ASSERT_TRUE(SaveScreenshot(*form, shot));
  // The picture is as large as the client area, without the window frame.
  EXPECT_EQ(QImage(QString::fromStdString(shot)).size(), QSize(571, 384));
  if (const QString keep = qEnvironmentVariable("MOVIRO_WINDOW_SCREENSHOT"); !keep.isEmpty()) {
    // QFile::copy does not overwrite an existing file, so an older picture has to be removed
    // first.
    QFile::remove(keep);
    QFile::copy(QString::fromStdString(shot), keep);
  }
}

}  // namespace
}  // namespace window
