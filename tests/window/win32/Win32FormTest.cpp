// The native Flash list window driven through its logic under a real window system: design
// geometry, the grid for 0, 1 and 3 movies, ticking and Save, the tree commands with the native
// editor, the movie menu's commands, the refresh message, and a picture of the window.
#include "window/win32/UnitShowAllSwf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <thread>
#include <vector>

#include "base/Coding.h"
#include "window/FakeCategories.h"
#include "window/FakeDesktop.h"
#include "window/Messages.h"
#include "window/win32/CategoryManageUnit.h"
#include "window/win32/WindowScript.h"

// After the tree's headers, which must come before <windows.h>.
#include <winsock2.h>

namespace window::win32 {
namespace {

using test::FakeCategories;
using test::FakeCompanion;
using test::FakeDesktop;
using test::SentRecord;

// Gives the child's rectangle relative to its parent's client area, so expected positions do not
// depend on where the window stands on the screen.
RECT ChildBounds(HWND child) {
  RECT rc;
  GetWindowRect(child, &rc);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rc), 2);
  return rc;
}

void ExpectBounds(HWND child, int left, int top, int width, int height, const char* name) {
  const RECT rc = ChildBounds(child);
  EXPECT_EQ(rc.left, left) << name;
  EXPECT_EQ(rc.top, top) << name;
  EXPECT_EQ(rc.right - rc.left, width) << name;
  EXPECT_EQ(rc.bottom - rc.top, height) << name;
}

// Names count from 1 and the vector from 0, so Urls(5)[3] is m4.swf, the movie ticked as "4".
std::vector<std::string> Urls(int n) {
  std::vector<std::string> urls;
  for (int k = 1; k <= n; ++k) urls.push_back("http://127.0.0.1:9/m" + std::to_string(k) + ".swf");
  return urls;
}

class Win32FormTest : public ::testing::Test {
 protected:
  // The form reaches the fakes through these pointers, so a form must not outlive the fixture. The
  // default categories are added first because the form fills its tree from them.
  Win32FormTest() {
    categories.AddDefaults();
    services.Desktop = &desktop;
    services.Companion = &companion;
    services.Categories = &categories;
  }
  std::unique_ptr<TFormShowAllSwf> Open(int movies) {
    auto form = std::make_unique<TFormShowAllSwf>(services);
    // The cells are built from the URL list, so it has to be set before BuildFlashItems.
    form->SetUrls(Urls(movies));
    form->BuildFlashItems();
    return form;
  }

  FakeDesktop desktop;
  FakeCompanion companion;
  FakeCategories categories;
  TFormShowAllSwfServices services;
};

TEST_F(Win32FormTest, IsARealWindowOfItsClassWithTheDesignGeometry) {
  auto form = Open(0);
  EXPECT_EQ(FindWindowW(L"TFormShowAllSwf", nullptr), form->FormShowAllSwf);
  EXPECT_EQ(GetText(form->FormShowAllSwf), "保存此页面中的 Flashes");
  RECT client;
  GetClientRect(form->FormShowAllSwf, &client);
  EXPECT_EQ(client.right, 571);
  EXPECT_EQ(client.bottom, 384);
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(form->FormShowAllSwf, GWL_STYLE));
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  // With neither a maximize box nor a sizing frame the user cannot resize the window, so the fixed
  // positions below hold.
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);

  ExpectBounds(form->pnlSplit, 6, 7, 549, 305, "pnlSplit");
  ExpectBounds(form->Bevel1, 8, 320, 545, 10, "Bevel1");
  ExpectBounds(form->Bevel2, 8, 344, 395, 26, "Bevel2");
  ExpectBounds(form->btnSave, 416, 344, 67, 25, "btnSave");
  ExpectBounds(form->btnClose, 488, 344, 67, 25, "btnClose");
  EXPECT_EQ(ChildBounds(form->lblStatus).left, 18);
  EXPECT_EQ(ChildBounds(form->lblStatus).top, 351);
  EXPECT_EQ(GetText(form->btnSave), "保存(&S)");
  EXPECT_EQ(GetText(form->btnClose), "关闭(&C)");
  EXPECT_FALSE(IsWindowVisible(form->lsb_FlashsInWeb));
  EXPECT_EQ(SendMessageW(form->tvwclass, TVM_GETINDENT, 0, 0), 19);
  EXPECT_EQ(ImageList_GetImageCount(form->imgltreeview), 6);

  // The movie menu, in order.
  const char* items[] = {"复制 &Url", "", "用默认浏览器打开此 &Flash",
                         "用 &Internet Explorer 打开此 Flash"};
  // The separator counts as an entry and reads back as empty text, which is why the second
  // expected string is empty.
  ASSERT_EQ(GetMenuItemCount(form->popFlashList), 4);
  for (int i = 0; i < 4; ++i) {
    wchar_t text[128] = {};
    GetMenuStringW(form->popFlashList, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
    EXPECT_EQ(Narrow(text), items[i]) << i;
  }
  ASSERT_EQ(GetMenuItemCount(form->poptreeview), 2);
}

// One row of the grid test: a number of movies and the layout it must lead to. Cells holds the top
// left corner of each cell in grid order, relative to the container.
struct GridCase {
  int Movies;
  const char* Status;
  bool SaveEnabled;
  int ScrollWidth;
  TSize Container;
  std::vector<TPoint> Cells;
};

// GoogleTest finds this overload by its name and argument type and uses it to describe the
// parameter in failure messages.
void PrintTo(const GridCase& c, std::ostream* out) {
  *out << c.Movies << " movies";
}

class Win32GridTest : public Win32FormTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(Win32GridTest, BuildsTheGridStatusAndSaveButton) {
  const GridCase& c = GetParam();
  auto form = Open(c.Movies);
  EXPECT_EQ(GetText(form->lblStatus), c.Status);
  EXPECT_EQ(IsWindowEnabled(form->btnSave) != FALSE, c.SaveEnabled);
  EXPECT_EQ(ChildBounds(form->scrbFlashList).right, c.ScrollWidth);
  // The tree takes the rest of the split panel, after the splitter.
  EXPECT_EQ(ChildBounds(form->tvwclass).left, c.ScrollWidth + 5);
  // 549 is the full width of pnlSplit, so the tree reaches its right edge. With three movies the
  // list ends at 353 and the tree runs from 358 to 549.
  EXPECT_EQ(ChildBounds(form->tvwclass).right, 549);
  const RECT container = ChildBounds(form->pnlContainer);
  // The container ends 4 pixels after its last cell. Three movies fill two columns and two rows,
  // with steps of 164 and 184 pixels: 4 + 2 * 164 = 332 wide and 4 + 2 * 184 = 372 high.
  EXPECT_EQ(container.right - container.left, c.Container.Width);
  EXPECT_EQ(container.bottom - container.top, c.Container.Height);
  // The loop asks the form for each expected cell by index, so a differing count must stop the
  // test here.
  ASSERT_EQ(form->Logic().Items().Count(), c.Cells.size());
  for (std::size_t k = 0; k < c.Cells.size(); ++k) {
    const int index = static_cast<int>(k);
    ExpectBounds(form->CellOf(index), c.Cells[k].X, c.Cells[k].Y, 160, 180, "cell");
    ExpectBounds(form->CheckBoxOf(index), 5, 161, 150, 17, "check box");
    EXPECT_EQ(GetText(form->CheckBoxOf(index)), "m" + std::to_string(k + 1) + ".swf");
    EXPECT_FALSE(Checked(form->CheckBoxOf(index)));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Movies, Win32GridTest,
    ::testing::Values(
        GridCase{0, "未发现 Flash。", false, 337, {0, 0}, {}},
        GridCase{1, "发现 1 个 Flash。", true, 337, {168, 188}, {{4, 4}}},
        GridCase{3, "发现 3 个 Flash。", true, 353, {332, 372}, {{4, 4}, {168, 4}, {4, 188}}}),
    [](const ::testing::TestParamInfo<GridCase>& info) {
      // Test names may hold only letters, digits and underscores, so the cases are called 0Movies,
      // 1Movies and 3Movies.
      return std::to_string(info.param.Movies) + "Movies";
    });

TEST_F(Win32FormTest, SaveSendsTheTickedMoviesInGridOrderWithTheSelectedCategory) {
  auto form = Open(5);
  // The window opens on "Downloaded".
  EXPECT_EQ(form->GetSelectedCategoryId(), 2);
  // The numbers are given backwards on purpose: the records must still come out as movie 2, then
  // movie 4.
  TickItems(*form, "4,2");
  form->TreeView().Select(FindNodeByData(form->TreeView(), 5));  // "Game"
  form->Show();
  Click(form->btnSave);
  EXPECT_EQ(companion.Sent, (std::vector<SentRecord>{{Urls(5)[1], 5}, {Urls(5)[3], 5}}));
  EXPECT_TRUE(form->Closed());
  EXPECT_FALSE(IsWindowVisible(form->FormShowAllSwf));
}

TEST_F(Win32FormTest, CloseAndTheCloseBoxSendNothing) {
  for (bool closeBox : {false, true}) {
    companion.Sent.clear();
    auto form = Open(2);
    // Everything is ticked so that a save started by mistake would leave records behind.
    TickItems(*form, "all");
    form->Show();
    if (closeBox)
      SendMessageW(form->FormShowAllSwf, WM_CLOSE, 0, 0);
    else
      Click(form->btnClose);
    EXPECT_TRUE(form->Closed()) << closeBox;
    EXPECT_TRUE(companion.Sent.empty()) << closeBox;
  }
}

TEST_F(Win32FormTest, ShowModalReturnsWhenSaveIsPressedInsideItsLoop) {
  auto form = Open(1);
  TickItems(*form, "1");
  // ShowModal does not return until the window closes, so the click has to be queued beforehand
  // and is carried out from inside its message loop.
  form->RunLater([&form] { Click(form->btnSave); });
  EXPECT_EQ(form->ShowModal(), 0);
  EXPECT_EQ(companion.Sent, (std::vector<SentRecord>{{Urls(1)[0], 2}}));
}

TEST_F(Win32FormTest, TheTreeIsFilledFromTheCategoriesAndExpanded) {
  auto form = Open(0);
  EXPECT_EQ(DumpCategoryTree(*form),
            "Moviro=0\n  Downloading=1\n  Downloaded=2\n    Mtv=4\n    Game=5\n    Fun=6\n"
            "  Deleted=3\n");
  for (TTreeNode* n = form->TreeView().FirstNode(); n; n = form->TreeView().NextNode(n)) {
    // A node without children has nothing to expand, so only parents are checked.
    if (form->TreeView().ChildCount(n) > 0) {
      EXPECT_TRUE(form->TreeView().Expanded(n)) << form->TreeView().Text(n);
    }
  }
}

TEST_F(Win32FormTest, Ref1ReachesTheWindowByItsClassAndReloadsTheTree) {
  auto form = Open(0);
  const int before = form->ReloadCount();
  // The row goes straight into the store with id 9 below category 5, so the tree can learn of it
  // only by reloading.
  categories.Add(9, 5, "Puzzles");
  // Windows gives the same number to everyone who registers the same string, so the sender and the
  // window agree on the message without sharing a constant.
  const UINT ref1 = RegisterWindowMessageW(L"ref1");
  ASSERT_TRUE(PostMessageW(FindWindowW(L"TFormShowAllSwf", nullptr), ref1, 0, 0));
  // A posted message only waits in the queue, so the reload count cannot change before the queue
  // is pumped.
  PumpMessages();
  EXPECT_EQ(form->ReloadCount(), before + 1);
  EXPECT_EQ(categories.reopened, 2);  // at creation and at the message
  // Each level indents by two spaces: Moviro has none, Downloaded two, Game four, and so its child
  // Puzzles has six.
  EXPECT_NE(DumpCategoryTree(*form).find("      Puzzles=9\n"), std::string::npos);
  // Other registered messages do not reload.
  PostMessageW(form->FormShowAllSwf, RegisterWindowMessageW(L"moviro-other"), 0, 0);
  PumpMessages();
  EXPECT_EQ(form->ReloadCount(), before + 1);
}

TEST_F(Win32FormTest, AddThroughTheNativeEditorStoresTheCategoryBelowTheSelectedNode) {
  const std::filesystem::path base = std::filesystem::temp_directory_path() / "moviro-win32-add";
  std::filesystem::remove_all(base);
  // The editor forms the new path by appending the name to the parent's path, so this one must end
  // in a separator.
  categories.rows[4].Path = base.string() + "\\";  // "Game"
  auto form = Open(0);
  TWindowScript script;
  script.Category = "5";
  script.AddCategory = "Puzzles";
  std::string report;
  script.Report = [&report](const std::string& text) { report += text; };
  // Before OK, the editor shows its design and what InitControls put in it.
  form->RunLater([this, &form] {
    auto* editor = dynamic_cast<TCategoryManage*>(form->WindowUtil().Form);
    // A fatal assertion in a lambda leaves only the lambda, so the script below still runs after a
    // failure here.
    ASSERT_NE(editor, nullptr);
    RECT client;
    GetClientRect(editor->CategoryManage, &client);
    EXPECT_EQ(client.right, 292);
    EXPECT_EQ(client.bottom, 187);
    EXPECT_EQ(GetText(editor->CategoryManage), "添加新类别");
    EXPECT_EQ(GetText(editor->lblCatHint), "[5,Game] 的子类别");
    ExpectBounds(editor->edtcatname, 112, 24, 129, 21, "edtcatname");
    ExpectBounds(editor->btnOk, 88, 145, 75, 25, "btnOk");
    EXPECT_FALSE(IsWindowEnabled(editor->btnOk));
    SetText(editor->edtcatname, "Puzzles");
    EXPECT_TRUE(IsWindowEnabled(editor->btnOk));
    EXPECT_EQ(GetText(editor->edtcatpath), categories.rows[4].Path + "Puzzles");
    // Typing the name was only a trial. Clearing it gives the script an empty field to fill in,
    // and the picture shows the editor that way.
    SetText(editor->edtcatname, "");
    PumpMessages();
    EXPECT_TRUE(SaveClientAreaBmp(editor->CategoryManage, "win32-category-editor.bmp"));
  });
  RunWindowScript(*form, script);
  // Six default categories and the new one make seven, and the new one also gets id 7, which the
  // report and the final selection confirm.
  ASSERT_EQ(categories.rows.size(), 7u);
  EXPECT_EQ(categories.rows.back().Name, "Puzzles");
  EXPECT_EQ(categories.rows.back().ParentId, 5);
  EXPECT_TRUE(std::filesystem::is_directory(base / "Puzzles"));
  EXPECT_NE(report.find("      Puzzles=7\n"), std::string::npos) << report;
  EXPECT_EQ(form->GetSelectedCategoryId(), 7);
  EXPECT_TRUE(desktop.Errors.empty());
  std::filesystem::remove_all(base);
}

TEST_F(Win32FormTest, DeleteAsksAndRebuildsTheTree) {
  auto form = Open(0);
  // The answer must be in place before the command, which asks its question while it runs.
  desktop.ConfirmAnswer = true;
  form->TreeView().Select(FindNodeByData(form->TreeView(), 6));
  form->Command(TFormShowAllSwf::kDeleteCategoryMenu);
  EXPECT_EQ(desktop.Questions, (std::vector<std::string>{"你是否确定要删除类别 [Fun]？"}));
  EXPECT_EQ(DumpCategoryTree(*form).find("Fun"), std::string::npos);
}

TEST_F(Win32FormTest, MovieMenuCommandsActOnTheCellUnderThePopupPoint) {
  auto form = Open(5);
  form->Show();
  // Row 1, column 1 of a grid scrolled down by 100 pixels is item 3.
  form->ScrollGridTo(100);
  EXPECT_EQ(form->GridScrollPosition(), 100);
  // Cells are 164 pixels apart across and 184 down, and 20 pixels more lands inside the cell.
  // Scrolling by 100 moves it up, giving (184, 104) in the list. With two columns, row 1 and
  // column 1 make 1 * 2 + 1 = 3.
  POINT p{164 + 20, 184 + 20 - 100};
  // The popup point is kept in screen coordinates, so the point in the list has to be converted
  // first.
  ClientToScreen(form->scrbFlashList, &p);
  form->Logic().SetPopupPoint({p.x, p.y});
  form->Command(TFormShowAllSwf::kCopyUrl1);
  form->Command(TFormShowAllSwf::kOpenthisflashindefaultplayer1);
  EXPECT_EQ(desktop.Clipboard, (std::vector<std::string>{Urls(5)[3]}));
  EXPECT_EQ(desktop.OpenedUrls, (std::vector<std::string>{Urls(5)[3]}));
  // The empty second column of the last row: the list's error in a message box, window open.
  POINT empty{164 + 20, 2 * 184 + 20 - 100};
  // Row 2, column 1 gives 2 * 2 + 1 = 5, one past the last index of five movies.
  ClientToScreen(form->scrbFlashList, &empty);
  form->Logic().SetPopupPoint({empty.x, empty.y});
  form->Command(TFormShowAllSwf::kCopyUrl1);
  EXPECT_EQ(desktop.Errors, (std::vector<std::string>{"List index out of bounds (5)"}));
  EXPECT_FALSE(form->Closed());
}

// An uncompressed movie: "FWS", version 10, length, a 550 x 400 stage, 24 frames per second,
// 12 frames.
const std::uint8_t kMovie[] = {'F',  'W',  'S',  10,   21,   0,    0,    0,  0x78, 0x00, 0x05,
                               0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00, 0x00, 24, 12,   0};

// A web server on the loopback interface that answers one request with body.
class TOneReplyServer {
 public:
  // The address leaves the port at 0, so the system picks a free one and getsockname reads it
  // back. Listening starts before the thread does, so a client that connects early waits in the
  // queue instead of being refused.
  explicit TOneReplyServer(std::string body) : body_(std::move(body)) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 1);
    int length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~TOneReplyServer() {
    // The thread may still be blocked in accept when no request came. Closing the listener makes
    // accept fail and Serve return; joining first could wait forever.
    closesocket(listener_);
    thread_.join();
    WSACleanup();
  }
  int Port() const { return port_; }
  // The server thread fills this text, so read it only after the reply has arrived.
  const std::string& Request() const { return request_; }

 private:
  void Serve() {
    SOCKET client = accept(listener_, nullptr, nullptr);
    if (client == INVALID_SOCKET) return;
    char buffer[2048];
    // A request may arrive in several pieces, so they are collected until the blank line that ends
    // the HTTP headers. An error or a closed connection ends the wait early.
    while (request_.find("\r\n\r\n") == std::string::npos) {
      const int got = recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      request_.append(buffer, static_cast<std::size_t>(got));
    }
    const std::string reply =
        "HTTP/1.0 200 OK\r\nContent-Type: application/x-shockwave-flash\r\n"
        "Content-Length: " +
        std::to_string(body_.size()) + "\r\n\r\n" + body_;
    send(client, reply.data(), static_cast<int>(reply.size()), 0);
    closesocket(client);
  }
  std::string body_;
  std::string request_;
  SOCKET listener_ = INVALID_SOCKET;
  int port_ = 0;
  std::thread thread_;
};

TEST_F(Win32FormTest, PreviewCellsShowTheMovieHeaderOfLocalAndWebMovies) {
  const std::filesystem::path movie = std::filesystem::temp_directory_path() / "moviro-cell.swf";
  {
    const std::uint8_t bytes[] = {'F',  'W',  'S',  10,   21,   0,    0,    0,  0x78, 0x00, 0x05,
                                  0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00, 0x00, 24, 12,   0};
    std::ofstream out(movie, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }
  std::string url = "file:///" + movie.string();
  for (char& c : url)
    if (c == '\\') c = '/';
  auto form = std::make_unique<TFormShowAllSwf>(services);
  // The server has to exist before the web URL is built, because its port is known only once it is
  // listening.
  TOneReplyServer server(std::string(reinterpret_cast<const char*>(kMovie), sizeof kMovie));
  const std::string web = "http://127.0.0.1:" + std::to_string(server.Port()) + "/m.swf";
  form->SetUrls({url, web, "ftp://example.test/m.swf", "file:///no/such/movie.swf"});
  form->BuildFlashItems();
  const std::vector<std::string> header{"FWS，版本 10", "550 x 400 像素", "24 帧/秒，12 帧"};
  const std::vector<std::string> none{std::string(kNoPreview)};
  // The local movie's header is there as soon as the cells are built. The ftp URL and the missing
  // file show the no-preview text, and only the web movie needs the wait below.
  EXPECT_EQ(form->PreviewLinesOf(0), header);
  EXPECT_EQ(form->PreviewLinesOf(2), none);
  EXPECT_EQ(form->PreviewLinesOf(3), none);
  // The web movie's header arrives in the background.
  const ULONGLONG end = GetTickCount64() + 15000;
  // Pumping lets the finished download reach the form. After 15 seconds the loop gives up and the
  // comparison below fails instead of the test hanging.
  while (form->PreviewsLoading() && GetTickCount64() < end) {
    PumpMessages();
    Sleep(10);
  }
  EXPECT_EQ(form->PreviewLinesOf(1), header);
  EXPECT_NE(server.Request().find("GET /m.swf"), std::string::npos) << server.Request();
  std::filesystem::remove(movie);
}

TEST_F(Win32FormTest, AScreenshotOfTheClientAreaIsWrittenAsBmp) {
  // The first movie is a local file, so that the picture shows a header preview.
  const std::filesystem::path movie = std::filesystem::temp_directory_path() / "moviro-shot.swf";
  {
    std::ofstream out(movie, std::ios::binary);
    out.write(reinterpret_cast<const char*>(kMovie), sizeof kMovie);
  }
  std::string local = "file:///" + movie.string();
  std::replace(local.begin(), local.end(), '\\', '/');
  std::vector<std::string> urls = Urls(3);
  urls[0] = local;
  auto form = std::make_unique<TFormShowAllSwf>(services);
  form->SetUrls(urls);
  form->BuildFlashItems();
  TickItems(*form, "1,3");
  const std::string path = "win32-form-3-movies.bmp";
  TWindowScript script;
  script.Screenshot = path;
  script.Save = true;
  RunWindowScript(*form, script);
  EXPECT_EQ(companion.Sent.size(), 2u);
  std::ifstream in(path, std::ios::binary);
  // A BMP starts with a 14-byte file header and a 40-byte info header, 54 bytes together, which
  // hold all the fields checked here.
  std::uint8_t head[54] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  ASSERT_TRUE(in) << path;
  EXPECT_EQ(head[0], 'B');
  EXPECT_EQ(head[1], 'M');
  EXPECT_EQ(base::DecodeFixed32(head + 18), 571u);
  // A positive height means that the rows are stored from the bottom up.
  EXPECT_EQ(base::DecodeFixed32(head + 22), 384u);
  // Each row of 24-bit pixels is padded to a multiple of 4 bytes: 571 * 3 = 1713 becomes 1716.
  // Times 384 rows plus the 54 header bytes, the file size must be 658998.
  EXPECT_EQ(base::DecodeFixed32(head + 2), 54u + ((571u * 3 + 3) & ~3u) * 384u);
  std::filesystem::remove(movie);
}

TEST_F(Win32FormTest, TheClassesGoAtShutdownAndComeBackForTheNextWindow) {
  // The window must be destroyed first, since Windows does not unregister a class that still has
  // windows.
  Open(1).reset();
  UnregisterWindowClasses();
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof cls;
  EXPECT_FALSE(GetClassInfoExW(ModuleInstance(), L"TFormShowAllSwf", &cls));
  auto form = Open(1);
  EXPECT_EQ(FindWindowW(L"TFormShowAllSwf", nullptr), form->FormShowAllSwf);
}

TEST_F(Win32FormTest, NeedsADesktopAndACompanionPort) {
  TFormShowAllSwfServices none;
  // The braces matter: with parentheses the statement would declare a variable called none instead
  // of constructing a form from it.
  EXPECT_THROW(TFormShowAllSwf{none}, std::invalid_argument);
}

}  // namespace
}  // namespace window::win32
