// The category editor dialog offscreen: its design values, the hint and folder it proposes,
// the folder following the name, browsing, OK, Cancel, Esc and the close box.
#include "window/CategoryManageUnit.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <random>

#include "window/FakeCategories.h"
#include "window/FakeDesktop.h"
#include "window/QtTestApp.h"

namespace window {
namespace {

namespace fs = std::filesystem;
using test::FakeCategories;
using test::FakeDesktop;

class CategoryManageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    dir_ = fs::temp_directory_path() / ("moviro-editor-" + std::to_string(random()));
    fs::create_directories(dir_);
    categories.AddDefaults();
    // Only dir_ is created, not "flashes" below it, so a test can tell by its existence whether
    // the editor made a folder.
    categories.rows[1].Path = dir_.string() + "/flashes/";
  }
  void TearDown() override {
    // The owner's rights are added back first, since the folder could not be emptied without them.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  // The dialog after its creation rules, on a new category below parent.
  std::unique_ptr<TCategoryManage> Open(std::int64_t parent, const char* mode = kAddMode) {
    // Starts from a blank category and sets the util's pointer anew, since an earlier dialog may
    // have filled the one and set the other to null. FormCreate runs after that because it reads
    // both.
    category = store::TCategoryObject();
    category.Id = 7;
    category.ParentId = parent;
    util.Category = &category;
    util.Mode = mode;
    auto dialog = std::make_unique<TCategoryManage>(util, categories, desktop);
    dialog->FormCreate();
    dialog->show();
    return dialog;
  }
  // Types key by key instead of setting the text, so the dialog reacts to each change as it would
  // for a user.
  void Type(TCategoryManage& d, const char* text) {
    d.edtcatname->clear();
    QTest::keyClicks(d.edtcatname, QString::fromUtf8(text));
  }

  fs::path dir_;
  FakeCategories categories;
  FakeDesktop desktop;
  TWindowUtil util;
  store::TCategoryObject category;
};

TEST_F(CategoryManageTest, DesignValues) {
  auto d = Open(2);
  EXPECT_EQ(d->windowTitle().toStdString(), "添加新类别");
  EXPECT_EQ(d->size(), QSize(292, 187));
  // Equal minimum and maximum sizes mean that the dialog cannot be resized.
  EXPECT_EQ(d->minimumSize(), d->maximumSize());
  EXPECT_EQ(d->Label1->pos(), QPoint(24, 30));
  EXPECT_EQ(d->Label1->text().toStdString(), "类别名称：");
  EXPECT_EQ(d->edtcatname->geometry(), QRect(112, 24, 129, 21));
  EXPECT_EQ(d->Label2->pos(), QPoint(24, 64));
  EXPECT_EQ(d->Label2->text().toStdString(), "类别路径：");
  EXPECT_EQ(d->edtcatpath->geometry(), QRect(24, 80, 217, 21));
  EXPECT_EQ(d->BitBtn1->geometry(), QRect(248, 80, 25, 25));
  EXPECT_EQ(d->BitBtn1->text(), "...");
  EXPECT_EQ(d->lblCatHint->pos(), QPoint(24, 112));
  EXPECT_EQ(d->btnOk->geometry(), QRect(88, 145, 75, 25));
  EXPECT_TRUE(d->btnOk->isDefault());
  EXPECT_EQ(d->btnCancel->geometry(), QRect(168, 145, 75, 25));
  // Every text fits its control.
  for (QLabel* label : {d->Label1, d->Label2, d->lblCatHint})
    EXPECT_LE(label->geometry().right(), d->width()) << label->objectName().toStdString();
}

TEST_F(CategoryManageTest, ChildOfDownloadedGetsTheHintAndTheFolderFollowsTheName) {
  auto d = Open(2);
  const std::string base = dir_.string() + "/flashes/";
  // The hint is put together from the parent's id and name.
  EXPECT_EQ(d->lblCatHint->text().toStdString(), "[2,Downloaded] 的子类别");
  EXPECT_EQ(d->edtcatpath->text().toStdString(), base);
  EXPECT_EQ(d->Logic().BasePath(), base);
  // OK stays disabled as long as the name is empty.
  EXPECT_FALSE(d->btnOk->isEnabled());
  Type(*d, "Cartoon");
  EXPECT_TRUE(d->btnOk->isEnabled());
  EXPECT_EQ(d->edtcatpath->text().toStdString(), base + "Cartoon");

  desktop.BrowseAnswer = "/somewhere/else";
  d->BitBtn1->click();
  EXPECT_EQ(desktop.BrowseTitles, (std::vector<std::string>{"选择此类别的目录"}));
  EXPECT_EQ(d->edtcatpath->text().toStdString(), "/somewhere/else");
  // A browsed folder lasts only until the name changes: this key makes the name "Cartoons" and the
  // path is built again from the base folder.
  QTest::keyClicks(d->edtcatname, "s");
  EXPECT_EQ(d->edtcatpath->text().toStdString(), base + "Cartoons");
  desktop.BrowseAnswer = "";  // cancelled: the folder stays
  d->BitBtn1->click();
  EXPECT_EQ(d->edtcatpath->text().toStdString(), base + "Cartoons");
}

// Parent 0 is the root and has no row to take a folder from, so the base is empty and the path
// becomes just the name.
TEST_F(CategoryManageTest, BelowTheRootThereIsNoHintAndNoBaseFolder) {
  auto d = Open(0);
  EXPECT_TRUE(d->lblCatHint->text().isEmpty());
  EXPECT_TRUE(d->edtcatpath->text().isEmpty());
  Type(*d, "abc");
  EXPECT_EQ(d->edtcatpath->text().toStdString(), "abc");
}

TEST_F(CategoryManageTest, OkCreatesTheFolderWithItsParents) {
  auto d = Open(2);
  Type(*d, "Cartoon");
  // Set after typing the name, because typing would overwrite the path.
  d->edtcatpath->setText(QString::fromStdString(dir_.string() + "/a/b/Cartoon"));
  d->btnOk->click();
  EXPECT_TRUE(fs::is_directory(dir_ / "a" / "b" / "Cartoon"));
  // After OK the util still points at the category, now filled in; a null pointer there means that
  // the dialog gave no result.
  ASSERT_EQ(util.Category, &category);
  EXPECT_EQ(category.Name, "Cartoon");
  EXPECT_EQ(category.Path, dir_.string() + "/a/b/Cartoon");
  EXPECT_FALSE(d->isVisible());
  EXPECT_TRUE(desktop.Messages.empty());
}

TEST_F(CategoryManageTest, OkWithoutFolderOrWithAFolderThatCannotBeMadeGivesNoResult) {
  auto d = Open(0);
  // A name is needed to enable OK, and the path is cleared afterwards since typing has just filled
  // it.
  Type(*d, "x");
  d->edtcatpath->clear();
  d->btnOk->click();
  EXPECT_EQ(desktop.Messages, (std::vector<std::string>{"路径还未指定"}));
  // The dialog closes even though it gives no result, so a caller has to look at the pointer and
  // not at the window.
  EXPECT_EQ(util.Category, nullptr);
  EXPECT_FALSE(d->isVisible());

  auto again = Open(2);
  Type(*again, "y");
  // A folder cannot be created below a plain file, so making "file/y" is bound to fail.
  std::ofstream(dir_ / "file") << "x";  // a file stands where a folder should be
  again->edtcatpath->setText(QString::fromStdString((dir_ / "file" / "y").string()));
  again->btnOk->click();
  EXPECT_EQ(util.Category, nullptr);
  EXPECT_EQ(desktop.Messages.size(), 1u);  // a plain refusal shows nothing
}

TEST_F(CategoryManageTest, CancelEscAndTheCloseBoxGiveNoResult) {
  {
    auto d = Open(2);
    Type(*d, "a");
    d->btnCancel->click();
    EXPECT_EQ(util.Category, nullptr);
  }
  {
    auto d = Open(2);
    Type(*d, "b");
    QTest::keyClick(d.get(), Qt::Key_Escape);
    EXPECT_EQ(util.Category, nullptr);
    EXPECT_FALSE(d->isVisible());
  }
  {
    auto d = Open(2);
    Type(*d, "c");
    d->close();
    EXPECT_EQ(util.Category, nullptr);
  }
  // None of the three ways out may have created the proposed folder; only OK does that.
  EXPECT_FALSE(fs::exists(dir_ / "flashes"));
}

TEST_F(CategoryManageTest, ModifyModeFillsTheFieldsAndKeepsTheFolder) {
  category = store::TCategoryObject();
  category.Name = "Old";
  category.Path = "/old/";
  util.Category = &category;
  util.Mode = kModifyMode;
  // Built directly, since Open would replace the filled category with a blank one.
  TCategoryManage d(util, categories, desktop);
  d.FormCreate();
  EXPECT_EQ(d.windowTitle().toStdString(), "属性");
  EXPECT_EQ(d.edtcatname->text().toStdString(), "Old");
  EXPECT_EQ(d.edtcatpath->text().toStdString(), "/old/");
  EXPECT_TRUE(d.btnOk->isEnabled());  // filling the name is a change
  QTest::keyClicks(d.edtcatname, "er");
  // In this mode the path does not follow the name: "Older" leaves "/old/" as it was.
  EXPECT_EQ(d.edtcatpath->text().toStdString(), "/old/");
}

TEST_F(CategoryManageTest, ShowEditorRunsTheDialogModallyAndReleasesIt) {
  category = store::TCategoryObject();
  category.ParentId = 2;
  bool wasShowing = false;
  // A QPointer turns null when its object is destroyed, which is how the end of the test proves
  // that the dialog was released.
  QPointer<TCategoryManage> seen;
  TEditorClass editorClass = [&](TWindowUtil& u) -> std::unique_ptr<ICategoryEditorForm> {
    auto d = std::make_unique<TCategoryManage>(u, categories, desktop);
    seen = d.get();
    // Fires once the modal loop runs, and is dropped if the dialog is destroyed before that. The
    // captured locals are still alive then, because ShowEditor returns only after the dialog has
    // closed.
    QTimer::singleShot(0, d.get(), [&] {
      // Both hold only while the dialog is open, so they are noted here and checked after
      // ShowEditor has reset them.
      wasShowing = util.Showing && util.Form != nullptr;
      QTest::keyClicks(seen->edtcatname, "Cartoon");
      seen->btnOk->click();
    });
    return d;
  };
  util.ShowEditor(editorClass, &category, kAddMode);
  EXPECT_TRUE(wasShowing);
  EXPECT_FALSE(util.Showing);
  EXPECT_EQ(util.Form, nullptr);
  EXPECT_EQ(util.Category, &category);
  EXPECT_EQ(category.Name, "Cartoon");
  EXPECT_TRUE(seen.isNull());
  EXPECT_TRUE(fs::is_directory(dir_ / "flashes" / "Cartoon"));
}

}  // namespace
}  // namespace window
