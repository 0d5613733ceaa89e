// The window's commands over a fake view: grid building, Save, category ids,
// the movie menu and the message rules.
#include "window/FlashListLogic.h"

#include <gtest/gtest.h>

#include <map>

#include "window/FakeDesktop.h"

namespace window {
namespace {

using test::FakeCompanion;
using test::FakeDesktop;
using test::SentRecord;

// Drives FlashListLogic without real widgets: FakeView records what the logic sets and hands out
// FakeCheck boxes that a test ticks directly, while FakeDesktop and FakeCompanion record outgoing
// calls. A grid test calls BuildFlashItems first, which fills the logic's item list and the view's
// cells together, then ticks boxes or sets a popup point, runs a command and compares the records.
// The popup point stays in force between commands, so one SetPopupPoint can serve several of them.
struct FakeCheck : ICheckBox {
  bool Ticked = false;
  bool Checked() const override { return Ticked; }
};

struct Cell {
  TBounds Bounds;
  std::string Hint, Caption, Movie;
};

// Closes and reloads are counted rather than flagged, so a test can tell one call from two. The
// other setters keep just the last value.
class FakeView : public IFlashListView {
 public:
  void SetScrollBoxWidth(int width) override { ScrollWidth = width; }
  TSize ContainerSize() const override { return Container; }
  void SetContainerSize(TSize size) override { Container = size; }
  ICheckBox* CreatePreviewCell(const TBounds& bounds, const std::string& hint,
                               const std::string& caption, const std::string& movie) override {
    Cells.push_back({bounds, hint, caption, movie});
    // The unique_ptr keeps a box at a fixed address while the vector grows. The logic's item holds
    // the raw pointer returned here, so a box stored by value would leave that pointer dangling at
    // the next reallocation.
    Checks.push_back(std::make_unique<FakeCheck>());
    return Checks.back().get();
  }
  void SetStatusText(const std::string& text) override { Status = text; }
  void SetSaveEnabled(bool enabled) override { SaveEnabled = enabled; }
  std::optional<std::int32_t> SelectedNodeData() const override { return Selected; }
  // The container sits at screen (100, 50) and is scrolled down by ScrollY.
  TPoint ScreenToContainer(TPoint screen) const override {
    // Screen (110, 60) is container (10, 10) when unscrolled; with ScrollY at 184 it becomes (10,
    // 194), one row further down.
    return {screen.X - 100, screen.Y - 50 + ScrollY};
  }
  void CloseWindow() override { ++Closed; }
  void ReloadCategoryTree() override { ++Reloads; }

  int ScrollWidth = kScrollBoxDesignWidth;
  TSize Container;
  std::vector<Cell> Cells;
  std::vector<std::unique_ptr<FakeCheck>> Checks;
  std::string Status;
  bool SaveEnabled = false;
  std::optional<std::int32_t> Selected = 2;
  int ScrollY = 0;
  int Closed = 0;
  int Reloads = 0;
};

std::vector<std::string> Urls(int n) {
  std::vector<std::string> urls;
  for (int i = 0; i < n; ++i) urls.push_back("http://host/m/movie" + std::to_string(i) + ".swf");
  return urls;
}

class FlashListLogicTest : public ::testing::Test {
 protected:
  FakeView view;
  FakeDesktop desktop;
  FakeCompanion companion;
  // Declared after the three fakes because members are built in order and the logic is given those
  // objects. The "name:" mark proves that a caption came through this function. For a URL without
  // a slash, rfind gives npos, which wraps to 0 when 1 is added, so the whole URL is used.
  FlashListLogic logic{view, desktop, companion, [](const std::string& url) {
                         return "name:" + url.substr(url.rfind('/') + 1);
                       }};
};

struct GridCase {
  int Count;
  const char* Status;
  bool SaveEnabled;
  int ScrollWidth;
  TSize Container;
  std::vector<TPoint> CellOrigins;
};

TEST_F(FlashListLogicTest, BuildsGridStatusAndSaveStateForEachCount) {
  // Cells are 160 x 180 with gaps of 4, so columns repeat every 164 and rows every 184. Two
  // columns need 4 + 2 * 164 = 332 and two rows 4 + 2 * 184 = 372. The third movie starts the
  // second row, and the scroll box then grows by 16, from 337 to 353.
  const GridCase cases[] = {
      {0, "未发现 Flash。", false, 337, {0, 0}, {}},
      {1, "发现 1 个 Flash。", true, 337, {168, 188}, {{4, 4}}},
      {2, "发现 2 个 Flash。", true, 337, {332, 188}, {{4, 4}, {168, 4}}},
      {3, "发现 3 个 Flash。", true, 353, {332, 372}, {{4, 4}, {168, 4}, {4, 188}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Count);
    // A fresh view per case, because cells, check boxes and container size would otherwise carry
    // over from the case before.
    FakeView v;
    FlashListLogic l{v, desktop, companion, [](const std::string&) { return std::string("x"); }};
    l.BuildFlashItems(Urls(c.Count));
    EXPECT_EQ(v.Status, c.Status);
    EXPECT_EQ(v.SaveEnabled, c.SaveEnabled);
    EXPECT_EQ(v.ScrollWidth, c.ScrollWidth);
    EXPECT_EQ(v.Container, c.Container);
    ASSERT_EQ(v.Cells.size(), c.CellOrigins.size());
    for (std::size_t k = 0; k < c.CellOrigins.size(); ++k) {
      EXPECT_EQ(v.Cells[k].Bounds, (TBounds{c.CellOrigins[k].X, c.CellOrigins[k].Y, 160, 180}));
      EXPECT_EQ(l.Items().Items(static_cast<int>(k)).CheckBox, v.Checks[k].get());
    }
  }
}

TEST_F(FlashListLogicTest, CellCarriesUrlAsHintAndMovieAndFileNameAsCaption) {
  logic.BuildFlashItems({"http://host/a/clip.swf"});
  ASSERT_EQ(view.Cells.size(), 1u);
  EXPECT_EQ(view.Cells[0].Hint, "http://host/a/clip.swf");
  EXPECT_EQ(view.Cells[0].Movie, "http://host/a/clip.swf");
  EXPECT_EQ(view.Cells[0].Caption, "name:clip.swf");
}

TEST_F(FlashListLogicTest, SaveSendsTickedItemsInGridOrderThenCloses) {
  logic.BuildFlashItems(Urls(5));
  // Ticked in reverse, so the expected order 1, 3 can come only from walking the grid, not from
  // the order of ticking.
  view.Checks[3]->Ticked = true;
  view.Checks[1]->Ticked = true;
  view.Selected = 7;
  logic.btnSaveClick();
  EXPECT_EQ(companion.Sent, (std::vector<SentRecord>{{"http://host/m/movie1.swf", 7},
                                                     {"http://host/m/movie3.swf", 7}}));
  EXPECT_EQ(view.Closed, 1);
}

TEST_F(FlashListLogicTest, SaveWithNothingTickedAndCloseSendNothing) {
  logic.BuildFlashItems(Urls(2));
  logic.btnSaveClick();
  logic.btnCloseClick();
  EXPECT_TRUE(companion.Sent.empty());
  // Two closes: Save closes the window even when it has nothing to send, and Close adds the
  // second.
  EXPECT_EQ(view.Closed, 2);
}

TEST_F(FlashListLogicTest, SelectedCategoryIdMapsReservedNodesToDownloaded) {
  // Values up to 3, negative ones included, become 2, and 4 is the first to pass through
  // unchanged. No selection is a separate case and gives -1, not 2.
  const std::map<std::optional<std::int32_t>, std::int32_t> cases = {
      {std::nullopt, -1}, {0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 4}, {7, 7}, {-5, 2}};
  for (const auto& [data, id] : cases) {
    view.Selected = data;
    EXPECT_EQ(logic.GetSelectedCategoryId(), id) << (data ? std::to_string(*data) : "none");
  }
}

TEST_F(FlashListLogicTest, PopupPointPicksCellInScrolledGrid) {
  logic.BuildFlashItems(Urls(6));
  view.ScrollY = 184;  // row 1 is now at the top of the visible area
  // Screen (100 + 200, 50 + 20): container (200, 204) = row 1, column 1 = item 3.
  logic.SetPopupPoint({300, 70});
  logic.CopyUrl1Click();
  EXPECT_EQ(desktop.Clipboard, std::vector<std::string>{"http://host/m/movie3.swf"});
}

TEST_F(FlashListLogicTest, PopupPointOnNoCellRaisesListIndexError) {
  logic.BuildFlashItems(Urls(3));
  // Empty second column of the last row, below the last row, the right margin, left of the grid.
  const TPoint misses[] = {
      {100 + 200, 50 + 200}, {100 + 10, 50 + 400}, {100 + 329, 50 + 10}, {100 - 3, 50 + 10}};
  // In container coordinates the points are (200, 200), (10, 400), (329, 10) and (-3, 10). The
  // first would be item 3 of a list that ends at 2; the third lies just past column 1, which
  // covers 168 up to 328.
  for (const auto& point : misses) {
    SCOPED_TRACE(point.X);
    logic.SetPopupPoint(point);
    EXPECT_THROW(logic.CopyUrl1Click(), EListError);
    EXPECT_THROW(logic.Openthisflashindefaultplayer1Click(), EListError);
    EXPECT_THROW(logic.OpenthisflashinInternetExplorer1Click(), EListError);
  }
  EXPECT_TRUE(desktop.Clipboard.empty());
  EXPECT_TRUE(desktop.OpenedUrls.empty());
  EXPECT_TRUE(desktop.Started.empty());
}

TEST_F(FlashListLogicTest, DefaultHandlerGetsOnlyWebUrls) {
  const std::pair<const char*, bool> cases[] = {
      {"http://h/a.swf", true},       {"HTTPS://h/a.swf", true}, {"file:///etc/passwd", false},
      {"javascript:alert(1)", false}, {"/usr/bin/xterm", false}, {"httpx://h/a.swf", false},
      {"ftp://h/a.swf", false}};
  std::vector<std::string> urls;
  for (const auto& c : cases) urls.push_back(c.first);
  logic.BuildFlashItems(urls);
  std::vector<std::string> expected;
  for (std::size_t k = 0; k < urls.size(); ++k) {
    // Item k sits in column k % 2 and row k / 2, and the point is taken 10 px inside its cell. For
    // k = 3 the cell starts at (168, 188), which gives screen (278, 248).
    const TBounds cell = CellBounds(static_cast<int>(k % 2), static_cast<int>(k / 2));
    logic.SetPopupPoint({100 + cell.Left + 10, 50 + cell.Top + 10});
    logic.Openthisflashindefaultplayer1Click();
    if (cases[k].second) expected.push_back(urls[k]);
  }
  EXPECT_EQ(desktop.OpenedUrls, expected);
}

TEST_F(FlashListLogicTest, BrowserCommandPassesUrlAsOneArgument) {
  // The space and the semicolon would split the URL if it were joined into a command line; it has
  // to arrive as a single list element.
  logic.BuildFlashItems({"http://h/a b;rm -rf ~.swf"});
  logic.SetPopupPoint({110, 60});
  logic.OpenthisflashinInternetExplorer1Click();
  ASSERT_EQ(desktop.Started.size(), 1u);
  EXPECT_EQ(desktop.Started[0].first, "iexplore.exe");
  EXPECT_EQ(desktop.Started[0].second, std::vector<std::string>{"http://h/a b;rm -rf ~.swf"});
}

TEST_F(FlashListLogicTest, BrowserCommandTakesWebUrlsOnlyAndNeedsTheProgram) {
  logic.BuildFlashItems({"file:///etc/passwd", "https://h/b.swf"});
  logic.SetPopupPoint({110, 60});
  logic.OpenthisflashinInternetExplorer1Click();
  EXPECT_TRUE(desktop.Started.empty());
  desktop.Programs.clear();
  EXPECT_FALSE(logic.CanOpenInInternetExplorer());
  // Container (174, 10) is in column 1, so the command now acts on the https item. That leaves the
  // absent program as the sole reason why nothing starts.
  logic.SetPopupPoint({110 + 164, 60});
  logic.OpenthisflashinInternetExplorer1Click();
  EXPECT_TRUE(desktop.Started.empty());
  desktop.Programs = {"iexplore.exe"};
  // The popup point is unchanged since the last attempt; just the program list differs.
  logic.OpenthisflashinInternetExplorer1Click();
  ASSERT_EQ(desktop.Started.size(), 1u);
  EXPECT_EQ(desktop.Started[0].second, std::vector<std::string>{"https://h/b.swf"});
}

TEST_F(FlashListLogicTest, RefreshMessageReloadsTreeOthersDoNot) {
  logic.WndProc(0xC001);  // no refresh number registered yet
  logic.SetRefreshMessage(0xC123);
  // One above the registered number, to show that the match is exact and not a range.
  logic.WndProc(0xC124);
  logic.WndProc(0x0010);
  EXPECT_EQ(view.Reloads, 0);
  logic.WndProc(0xC123);
  EXPECT_EQ(view.Reloads, 1);
}

TEST(AppMessageRule, OnlyRightPressOnPlayerPopsUp) {
  EXPECT_TRUE(FlashListLogic::AppMessageWantsPopup(0x0204, "MacromediaFlashPlayerActiveX"));
  EXPECT_FALSE(
      FlashListLogic::AppMessageWantsPopup(0x0201, "MacromediaFlashPlayerActiveX"));  // left press
  EXPECT_FALSE(FlashListLogic::AppMessageWantsPopup(
      0x0205, "MacromediaFlashPlayerActiveX"));  // right release
  EXPECT_FALSE(FlashListLogic::AppMessageWantsPopup(0x0204, "TPanel"));
  // The class name is compared with case, so a lower-case spelling does not match.
  EXPECT_FALSE(FlashListLogic::AppMessageWantsPopup(0x0204, "macromediaflashplayeractivex"));
}

}  // namespace
}  // namespace window
