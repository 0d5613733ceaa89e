// The category tree inside the Flash list window offscreen: the real categories, the id sent
// with Save, "ref1" both ways, the context menu commands and the editor they open.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "companion/CompanionLink.h"
#include "platform/doubles/MemoryWindowMessages.h"
#include "window/FakeCategories.h"
#include "window/FakeDesktop.h"
#include "window/QtTestApp.h"
#include "window/UnitShowAllSwf.h"

namespace window {
namespace {

namespace fs = std::filesystem;
using test::FakeCategories;
using test::FakeCompanion;
using test::FakeDesktop;
using test::SentRecord;

// Draws the Qt tree as "text=data" lines, two blanks per level, "+" on expanded parents.
std::string Dump(QTreeWidgetItem* item, int depth = 0) {
  std::string out(static_cast<std::size_t>(depth) * 2, ' ');
  // The mark comes after the indent, so an expanded node at depth 1 starts with two blanks and
  // "+". Children of a collapsed node are still listed, only without the mark on their parent.
  if (item->isExpanded() && item->childCount() > 0) out += "+";
  out += item->text(0).toStdString() + "=" + std::to_string(item->data(0, Qt::UserRole).toInt()) +
         "\n";
  for (int c = 0; c < item->childCount(); ++c) out += Dump(item->child(c), depth + 1);
  return out;
}

std::string Dump(QTreeWidget* tree) {
  std::string out;
  for (int t = 0; t < tree->topLevelItemCount(); ++t) out += Dump(tree->topLevelItem(t));
  return out;
}

class CategoryFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    categories.AddDefaults();
    // Plays the companion's main window: messages the form posts to that window class arrive here,
    // and only their numbers are kept.
    companionWindow =
        windows.OpenWindow(companion::kMainWindowClass, [this](const platform::WindowMessage& m) {
          received.push_back(m.Msg);
          return platform::LRESULT{0};
        });
  }
  // The form gets plain pointers to the fixture's members, so it must not outlive the test. The
  // addresses are set before the flash items are built, because the items come from them.
  std::unique_ptr<TFormShowAllSwf> Open() {
    TFormShowAllSwfServices services;
    services.Desktop = &desktop;
    services.Companion = &companion;
    services.Messages = &windows;
    services.Categories = &categories;
    auto form = std::make_unique<TFormShowAllSwf>(services);
    form->SetUrls({"http://example.test/a.swf"});
    form->BuildFlashItems();
    form->show();
    return form;
  }
  // Gives the first exact match at any depth, or null. Look a node up again after the tree was
  // rebuilt instead of keeping the pointer.
  QTreeWidgetItem* Node(TFormShowAllSwf& form, const char* text) {
    auto found =
        form.tvwclass->findItems(QString::fromUtf8(text), Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
  }
  // Posted messages wait in a queue, so they are delivered first. The list is never cleared, so
  // the count covers the whole test so far.
  int RefreshesPosted() {
    companionWindow->DispatchPending();
    const platform::UINT ref1 = windows.RegisterWindowMessageA("ref1");
    return static_cast<int>(std::count(received.begin(), received.end(), ref1));
  }

  platform::MemoryWindowMessages windows;
  std::unique_ptr<platform::WindowEndpoint> companionWindow;
  std::vector<platform::UINT> received;
  FakeCategories categories;
  FakeDesktop desktop;
  FakeCompanion companion;
};

TEST_F(CategoryFormTest, TheTreeShowsTheDatabasesCategoriesWithDownloadedSelected) {
  auto form = Open();
  // The root has id 0 and stands for no stored row. Each node is printed ahead of its children, so
  // Deleted comes after the whole Downloaded branch.
  EXPECT_EQ(Dump(form->tvwclass),
            "+Moviro=0\n  Downloading=1\n  +Downloaded=2\n    Mtv=4\n    Game=5\n    Fun=6\n"
            "  Deleted=3\n");
  EXPECT_EQ(form->tvwclass->currentItem(), Node(*form, "Downloaded"));
}

TEST_F(CategoryFormTest, SaveSendsTheSelectedCategorysId) {
  auto form = Open();
  form->tvwclass->setCurrentItem(Node(*form, "Game"));
  // Save sends the ticked items; there is one address, so one record with Game's id 5 is expected.
  for (QCheckBox* box : form->pnlContainer->findChildren<QCheckBox*>()) box->setChecked(true);
  form->btnSave->click();
  EXPECT_EQ(companion.Sent, (std::vector<SentRecord>{{"http://example.test/a.swf", 5}}));
}

TEST_F(CategoryFormTest, AnyMouseButtonSelects) {
  auto form = Open();
  QTreeWidgetItem* fun = Node(*form, "Fun");
  const QRect rect = form->tvwclass->visualItemRect(fun);
  // The item's rectangle is in viewport coordinates, so the press goes to the viewport and not to
  // the tree. The selection is checked before the release: the press alone must make it.
  QTest::mousePress(form->tvwclass->viewport(), Qt::RightButton, {}, rect.center());
  EXPECT_EQ(form->tvwclass->currentItem(), fun);
  QTest::mouseRelease(form->tvwclass->viewport(), Qt::RightButton, {}, rect.center());
}

TEST_F(CategoryFormTest, Ref1RereadsTheTableAndShowsCategoriesAddedMeanwhile) {
  auto form = Open();
  // Opening the form may already have reopened the table, so only the increase counts.
  const int reopened = categories.reopened;
  categories.Add(7, 5, "Puzzles");
  // Posting only queues the message; the form reads the table again when DispatchMessages runs.
  windows.PostMessageA(windows.FindWindowA(kFormWindowClass),
                       windows.RegisterWindowMessageA("ref1"), 0, 0);
  form->DispatchMessages();
  EXPECT_EQ(categories.reopened, reopened + 1);
  ASSERT_NE(Node(*form, "Puzzles"), nullptr);
  EXPECT_EQ(Node(*form, "Puzzles")->parent(), Node(*form, "Game"));
}

TEST_F(CategoryFormTest, AddThroughTheEditorStoresPostsAndRebuilds) {
  std::random_device random;
  const fs::path dir = fs::temp_directory_path() / ("moviro-form-" + std::to_string(random()));
  // Row 1 is Downloaded. Its path is the folder the editor starts from, so pointing it at a
  // temporary folder keeps the test from creating folders elsewhere.
  categories.rows[1].Path = dir.string() + "/";
  auto form = Open();
  form->tvwclass->setCurrentItem(Node(*form, "Downloaded"));
  // The menu command does not return until the modal editor is closed, so the typing is queued
  // beforehand and runs inside the editor's own event loop.
  QTimer::singleShot(0, [] {
    auto* editor = dynamic_cast<TCategoryManage*>(QApplication::activeModalWidget());
    if (!editor) return;
    QTest::keyClicks(editor->edtcatname, "Cartoon");
    editor->btnOk->click();
  });
  form->AddaCategoryMenu->trigger();
  // Six default rows and the new one; the assert guards the use of back() below.
  ASSERT_EQ(categories.rows.size(), 7u);
  EXPECT_EQ(categories.rows.back().Name, "Cartoon");
  // The stored path ends with a separator, although the editor puts only the name behind the base
  // folder.
  EXPECT_EQ(categories.rows.back().Path, dir.string() + "/Cartoon/");
  EXPECT_TRUE(fs::is_directory(dir / "Cartoon"));
  ASSERT_NE(Node(*form, "Cartoon"), nullptr);
  EXPECT_EQ(Node(*form, "Cartoon")->parent(), Node(*form, "Downloaded"));
  EXPECT_EQ(RefreshesPosted(), 1);
  EXPECT_FALSE(form->WindowUtil().Showing);
  fs::remove_all(dir);
}

TEST_F(CategoryFormTest, DeleteAsksAndPosts) {
  auto form = Open();
  form->tvwclass->setCurrentItem(Node(*form, "Mtv"));
  // Answers yes to the question before it is asked; the question itself must name the category.
  desktop.ConfirmAnswer = true;
  form->DeleteCategoryMenu->trigger();
  EXPECT_EQ(desktop.Questions, (std::vector<std::string>{"你是否确定要删除类别 [Mtv]？"}));
  EXPECT_EQ(Node(*form, "Mtv"), nullptr);
  EXPECT_EQ(RefreshesPosted(), 1);
}

// Pictures of the tree, its menu and the editor for a person to look at; only when
// MOVIRO_SCREENSHOT_DIR names a folder.
TEST_F(CategoryFormTest, PicturesOfTheTreeTheMenuAndTheEditor) {
  const char* folder = std::getenv("MOVIRO_SCREENSHOT_DIR");
  if (folder == nullptr) GTEST_SKIP() << "MOVIRO_SCREENSHOT_DIR not set";
  const std::string out = folder;
  categories.Add(7, 5, "Puzzles");
  auto form = Open();
  form->tvwclass->setCurrentItem(Node(*form, "Puzzles"));
  EXPECT_TRUE(form->grab().save(QString::fromStdString(out + "/tree.png")));
  // popup returns at once, and the events processed next let the menu paint before its picture is
  // taken.
  form->poptreeview->popup(form->tvwclass->viewport()->mapToGlobal(QPoint(40, 60)));
  QApplication::processEvents();
  EXPECT_TRUE(form->poptreeview->grab().save(QString::fromStdString(out + "/menu.png")));
  form->poptreeview->hide();
  // Fills in by hand what ShowEditor would set, because the editor is shown here without a modal
  // loop. Category and mode must be in place before FormCreate reads them.
  TWindowUtil util;
  store::TCategoryObject category;
  category.Id = 8;
  category.ParentId = 2;
  util.Category = &category;
  util.Mode = kAddMode;
  TCategoryManage editor(util, categories, desktop);
  editor.FormCreate();
  editor.show();
  QTest::keyClicks(editor.edtcatname, "Cartoon");
  QApplication::processEvents();
  EXPECT_TRUE(editor.grab().save(QString::fromStdString(out + "/editor.png")));
}

}  // namespace
}  // namespace window
