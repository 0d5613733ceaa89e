// The category tree's fill rules and its add and delete commands, over a plain tree.
#include "window/CategoryTree.h"

#include <gtest/gtest.h>

#include "window/FakeCategories.h"
#include "window/FakeDesktop.h"

namespace window {
namespace {

using test::FakeCategories;
using test::FakeDesktop;
using test::FakeEditor;
using test::FakeRefresh;
using test::FakeTree;

// Drives TCategoryTreeLogic against in-memory fakes, so a test can state the whole tree as text.
// SetUp puts in the fixed nodes that the fill works on; a test then adds rows to categories and
// calls Reload, which turns the rows into nodes. The add and delete commands start from
// tree.Select, go through editor or desktop, and leave their traces in categories, tree and
// refresh. Tests read those traces back, mostly through Dump and the fakes' public records.
class CategoryTreeTest : public ::testing::Test {
 protected:
  void SetUp() override { tree.AddFixedNodes(); }
  void Reload() { logic.ReloadCategoryTree(); }

  FakeTree tree;
  FakeCategories categories;
  FakeDesktop desktop;
  FakeRefresh refresh;
  FakeEditor editor;
  // Declared after the fakes because members are built in declaration order: the five references
  // must name finished objects. It is also destroyed before them.
  TCategoryTreeLogic logic{tree, categories, desktop, refresh, editor};
};

// The expected dump for the six default rows. The sample children, whose data was 0 and one of
// which was called Games, have given way to rows 4, 5 and 6. A "+" needs both expansion and
// children, so Downloading and Deleted show none.
constexpr const char* kDefaultTree =
    "+Moviro=0\n"
    "  Downloading=1\n"
    "  +Downloaded=2\n"
    "    Mtv=4\n"
    "    Game=5\n"
    "    Fun=6\n"
    "  Deleted=3\n";

TEST_F(CategoryTreeTest, DefaultDatabaseReplacesTheSamplesAndExpandsEverything) {
  categories.AddDefaults();
  Reload();
  EXPECT_EQ(categories.reopened, 1);
  EXPECT_EQ(tree.Dump(), kDefaultTree);
  // The counter goes up in BeginUpdate and down in EndUpdate, so 0 means the fill paired them.
  EXPECT_EQ(tree.updates, 0);
  Reload();  // a second fill gives the same tree
  EXPECT_EQ(tree.Dump(), kDefaultTree);
}

// A parent id is matched against the data of nodes already in the tree. Puzzles (parent 5) lands
// under Game, and Deep (parent 7) can then land under Puzzles. No node carries 99, so Orphan goes
// to the top level. Parents 0 and -4 both lead to Downloaded.
TEST_F(CategoryTreeTest, ParentsAreFoundByDataAndOrphansGoToTheTopLevel) {
  categories.AddDefaults();
  categories.Add(7, 5, "Puzzles");
  categories.Add(8, 99, "Orphan");
  categories.Add(9, 7, "Deep");
  categories.Add(10, 11, "Early");  // its parent comes later in the list: not found yet
  categories.Add(11, 0, "Late");
  categories.Add(12, -4, "Negative");
  Reload();
  EXPECT_EQ(tree.Dump(),
            "+Moviro=0\n"
            "  Downloading=1\n"
            "  +Downloaded=2\n"
            "    Mtv=4\n"
            "    +Game=5\n"
            "      +Puzzles=7\n"
            "        Deep=9\n"
            "    Fun=6\n"
            "    Late=11\n"
            "    Negative=12\n"
            "  Deleted=3\n"
            "Orphan=8\n"
            "Early=10\n");
}

// Without the reserved name rule these rows, having parent 0, would show up as extra children of
// Downloaded. Blanks, tabs and line ends around the name do not hide it from the rule.
TEST_F(CategoryTreeTest, ReservedNamesInAnyCaseAreNeverOwnNodes) {
  categories.AddDefaults();
  categories.Add(7, 0, "  DOWNLOADED ");
  categories.Add(8, 0, "\tdeleted");
  categories.Add(9, 0, "downloading\r\n");
  Reload();
  EXPECT_EQ(tree.Dump(), kDefaultTree);
}

TEST_F(CategoryTreeTest, FixedNodesGetTheirIdsAndOnlyDownloadedIsCleared) {
  // Data spoiled on purpose; the fill sets it back. A node elsewhere stays.
  tree.SetData(tree.ByText("Downloading"), 40);
  tree.SetData(tree.ByText("Deleted"), 41);
  // Data 77 matches no category; the node is there to show that the fill leaves the children of
  // Deleted alone, while the sample Games under Downloaded goes.
  tree.AddChild(tree.ByText("Deleted"), "kept", 4, 4, 77);
  Reload();
  EXPECT_EQ(tree.Data(tree.ByText("Downloading")), 1);
  EXPECT_EQ(tree.Data(tree.ByText("Deleted")), 3);
  EXPECT_NE(tree.ByText("kept"), nullptr);
  EXPECT_EQ(tree.ByText("Games"), nullptr);
}

TEST_F(CategoryTreeTest, AParentIdBeyond32BitsIsAnError) {
  // 1 << 32 is 4294967296, one past what 32 unsigned bits hold, so it cannot become the tree's
  // 32-bit node data. Cutting it down would give 0 and quietly file the row under Downloaded.
  categories.Add(7, std::int64_t{1} << 32, "Far");
  EXPECT_THROW(Reload(), std::out_of_range);
  EXPECT_EQ(tree.updates, 0);  // repainting resumed
}

TEST_F(CategoryTreeTest, FindNodesByTrimmedLoweredNameAndByData) {
  categories.AddDefaults();
  Reload();
  EXPECT_EQ(FindNodeByName(tree, "  gAmE\t"), tree.ByText("Game"));
  EXPECT_EQ(FindNodeByName(tree, "nothing"), nullptr);
  EXPECT_EQ(FindNodeByData(tree, 6), tree.ByText("Fun"));
  // FindNodeByData stops at the first match.
  EXPECT_EQ(FindNodeByData(tree, 0), tree.ByText("Moviro"));  // the first in overall order
  // Positions count from 0 in depth-first order: Moviro 0, Downloading 1, Downloaded 2, Mtv 3,
  // Game 4, Fun 5, Deleted 6. Position 7 is past the end and gives null.
  EXPECT_EQ(NodeAtOverallPosition(tree, 2), tree.ByText("Downloaded"));
  EXPECT_EQ(NodeAtOverallPosition(tree, 6), tree.ByText("Deleted"));
  EXPECT_EQ(NodeAtOverallPosition(tree, 7), nullptr);
}

TEST_F(CategoryTreeTest, MouseDownSelectsTheNodeUnderThePointer) {
  Reload();
  logic.tvwclassMouseDown(tree.ByText("Deleted"));
  EXPECT_EQ(tree.Selected(), tree.ByText("Deleted"));
  // Null stands for a press on empty space, which must leave the earlier selection in place.
  logic.tvwclassMouseDown(nullptr);
  EXPECT_EQ(tree.Selected(), tree.ByText("Deleted"));
}

TEST_F(CategoryTreeTest, AddStopsOnDownloadingAndDeletedOnly) {
  categories.AddDefaults();
  Reload();
  for (const char* text : {"Downloading", "Deleted"}) {
    tree.Select(tree.ByText(text));
    logic.AddaCategoryMenuClick();
  }
  EXPECT_TRUE(editor.shown.empty());
  // With nothing selected there is no parent to take, so the command ends before the editor opens.
  tree.Select(nullptr);
  logic.AddaCategoryMenuClick();
  EXPECT_TRUE(editor.shown.empty());

  for (const char* text : {"Moviro", "Downloaded", "Game"}) {
    tree.Select(tree.ByText(text));
    logic.AddaCategoryMenuClick();  // the editor gives no result: nothing stored
  }
  // The parent is the selected node's data: 0, 2, then 5. The id is 7 each time because the
  // highest stored id stays 6 while the editor gives no result.
  EXPECT_EQ(editor.shown, (std::vector<std::string>{"Add parent 0 id 7", "Add parent 2 id 7",
                                                    "Add parent 5 id 7"}));
  EXPECT_EQ(categories.rows.size(), 6u);
  EXPECT_EQ(refresh.posted, 0);
}

TEST_F(CategoryTreeTest, AddStoresTheEditorsResultRebuildsAndPostsRefresh) {
  categories.AddDefaults();
  Reload();
  editor.accept = true;
  editor.name = "Cartoon";
  editor.path = "/flashes/Cartoon";
  tree.Select(tree.ByText("Game"));
  logic.AddaCategoryMenuClick();
  ASSERT_EQ(categories.rows.size(), 7u);
  // The editor's path had no final slash; AddCategory puts it on before storing.
  EXPECT_EQ(categories.rows.back().Path, "/flashes/Cartoon/");
  // Finding the new node without another Reload shows that the command rebuilt the tree itself.
  // Game gains its "+" now that it has a child.
  EXPECT_NE(tree.Dump().find("    +Game=5\n      Cartoon=7\n"), std::string::npos) << tree.Dump();
  EXPECT_EQ(refresh.posted, 1);
  EXPECT_EQ(categories.reopened, 1);  // the command itself does not reopen the table
}

TEST_F(CategoryTreeTest, DeleteWarnsAboutChildrenAndAsksFirst) {
  categories.AddDefaults();
  Reload();
  // Downloaded has three children here, so the command must stop at the warning, before any
  // question or deletion.
  tree.Select(tree.ByText("Downloaded"));
  logic.DeleteCategoryMenuClick();
  EXPECT_EQ(desktop.Messages, (std::vector<std::string>{"警告：你应该先删除其子类别"}));
  EXPECT_TRUE(desktop.Questions.empty());
  EXPECT_TRUE(categories.deleted.empty());

  tree.Select(tree.ByText("Fun"));
  desktop.ConfirmAnswer = false;
  logic.DeleteCategoryMenuClick();
  EXPECT_EQ(desktop.Questions, (std::vector<std::string>{"你是否确定要删除类别 [Fun]？"}));
  EXPECT_TRUE(categories.deleted.empty());

  // No new Select is needed: the refused deletion rebuilt nothing, so Fun is still selected.
  desktop.ConfirmAnswer = true;
  logic.DeleteCategoryMenuClick();
  EXPECT_EQ(categories.deleted, (std::vector<std::int32_t>{6}));
  EXPECT_EQ(tree.ByText("Fun"), nullptr);
  EXPECT_EQ(refresh.posted, 1);
}

TEST_F(CategoryTreeTest, DeletingAReservedCategoryStillRebuildsAndPosts) {
  categories.AddDefaults();
  Reload();
  desktop.ConfirmAnswer = true;
  tree.Select(tree.ByText("Deleted"));
  logic.DeleteCategoryMenuClick();
  // The request for id 3 does reach the source, which records it but keeps the row because its
  // name is reserved. The six rows and the unchanged dump below follow from that.
  EXPECT_EQ(categories.deleted, (std::vector<std::int32_t>{3}));
  EXPECT_EQ(categories.rows.size(), 6u);
  EXPECT_EQ(tree.Dump(), kDefaultTree);
  EXPECT_EQ(refresh.posted, 1);
}

}  // namespace
}  // namespace window
