// The native Flash list window: design values, commands, error boundary, the right-button
// hook, scrolling, the splitter and the refresh message.
#include "window/win32/UnitShowAllSwf.h"

#include <windowsx.h>

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "companion/CompanionLink.h"
#include "platform/WindowMessages.h"
#include "scan/UrlHelper.h"
#include "window/TreeImages.h"
#include "window/win32/CategoryManageUnit.h"
#include "window/win32/Win32PreviewCell.h"

namespace window::win32 {

namespace {

// Shows the Flash movies of a page as a scrollable grid of preview cells beside a category tree,
// with buttons and popup menus to act on them. The window is the view for logic_ and, when a
// category source is given, for treeLogic_. Buttons and menu choices meet in Command, which runs
// them inside RunCommand, so their errors become messages. SetUrls fills a hidden list box,
// BuildFlashItems passes its contents to logic_, and logic_ creates the cells through
// CreatePreviewCell. The constructor builds controls, menus and start state in that order;
// FormDestroy undoes it.
constexpr int kClientWidth = 571;
constexpr int kClientHeight = 384;
constexpr int kSplitWidth = 549;
constexpr int kSplitHeight = 305;
constexpr int kSplitterWidth = 5;
constexpr int kScrollStep = 6;
constexpr DWORD kFormStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr UINT kRunLaterMessage = WM_APP + 1;
constexpr const wchar_t* kFormClass = L"TFormShowAllSwf";
constexpr const wchar_t* kScrollBoxClass = L"TMoviroScrollBox";
constexpr const wchar_t* kContainerClass = L"TMoviroGrid";
constexpr const wchar_t* kSplitterClass = L"TMoviroSplitter";

const TFormShowAllSwfServices& RequireServices(const TFormShowAllSwfServices& services) {
  if (services.Desktop == nullptr || services.Companion == nullptr)
    throw std::invalid_argument("TFormShowAllSwf needs a desktop and a companion port");
  return services;
}

// The form, scroll box, container and splitter have separate window classes but share one object:
// each class routes its messages to a different member of TFormShowAllSwf. That is why their
// windows are created with this as the parameter.
void RegisterClasses() {
  InitCommonControlsOnce();
  RegisterPlainControls();
  const auto face = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  RegisterWindowClass(kFormClass, &MemberProc<TFormShowAllSwf, &TFormShowAllSwf::FormProc>, face);
  RegisterWindowClass(kScrollBoxClass,
                      &MemberProc<TFormShowAllSwf, &TFormShowAllSwf::ScrollBoxProc>, face);
  RegisterWindowClass(kContainerClass,
                      &MemberProc<TFormShowAllSwf, &TFormShowAllSwf::ContainerProc>, face);
  RegisterWindowClass(kSplitterClass, &MemberProc<TFormShowAllSwf, &TFormShowAllSwf::SplitterProc>,
                      face);
}

POINT CursorPosition() {
  POINT p{0, 0};
  GetCursorPos(&p);
  return p;
}

}  // namespace

TFormShowAllSwf::TFormShowAllSwf(const TFormShowAllSwfServices& services)
    : services_(RequireServices(services)),
      logic_(*this, *services_.Desktop, *services_.Companion,
             services_.FileName ? services_.FileName : FileNameFunction([](const std::string& url) {
               return scan::TUrlHelper::GetFileName(url);
             })),
      windowUtil_(services_.WindowUtil ? services_.WindowUtil : &ownWindowUtil_) {
  icon_ = MakeTreeIcon(kImageRoot);
  RegisterClasses();
  const SIZE outer = OuterSize(kClientWidth, kClientHeight, kFormStyle, 0);
  const POINT at = CentredOnWorkArea(outer);
  FormShowAllSwf =
      CreateWindowExW(0, kFormClass, Widen("保存此页面中的 Flashes").c_str(), kFormStyle, at.x,
                      at.y, outer.cx, outer.cy, nullptr, nullptr, ModuleInstance(), this);
  if (FormShowAllSwf == nullptr)
    throw std::runtime_error("cannot create the Flash list window: " +
                             platform::win32::ErrorText(GetLastError()));
  SendMessageW(FormShowAllSwf, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
  SendMessageW(FormShowAllSwf, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  // A constructor that throws gets no destructor call, so the window, menus and images made so far
  // are released by hand before the error goes on.
  try {
    CreateControls();
    CreateMenus();
    FormCreate();
  } catch (...) {
    FormDestroy();
    throw;
  }
}

TFormShowAllSwf::~TFormShowAllSwf() {
  FormDestroy();
}

void TFormShowAllSwf::CreateControls() {
  HWND form = FormShowAllSwf;
  pnlSplit = CreateChild(form, kPanelClass, "", WS_VISIBLE | WS_CLIPCHILDREN, 6, 7, kSplitWidth,
                         kSplitHeight);
  // The scroll box has the sunken single border of its design; the container inside it is
  // sized by the grid.
  scrbFlashList = CreateChild(
      pnlSplit, kScrollBoxClass, "", WS_VISIBLE | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL, 0, 0,
      kScrollBoxDesignWidth, kSplitHeight, 0, WS_EX_CLIENTEDGE, nullptr, this);
  pnlContainer =
      CreateChild(scrbFlashList, kContainerClass, "",
                  WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 0, 0, 0, 0, nullptr, this);
  // The splitter takes the 5 pixels between grid and tree; LayoutSplit moves all three together.
  spl1 = CreateChild(pnlSplit, kSplitterClass, "", WS_VISIBLE, kScrollBoxDesignWidth, 0,
                     kSplitterWidth, kSplitHeight, 0, 0, nullptr, this);

  imgltreeview = MakeTreeImageList();
  tvwclass = CreateChild(
      pnlSplit, WC_TREEVIEWW, "",
      WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
      kScrollBoxDesignWidth + kSplitterWidth, 0,
      kSplitWidth - kScrollBoxDesignWidth - kSplitterWidth, kSplitHeight, 0, WS_EX_CLIENTEDGE);
  SendMessageW(tvwclass, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(imgltreeview));
  SendMessageW(tvwclass, TVM_SETINDENT, 19, 0);
  // The wrapper must exist before treeLogic_, which keeps working through it, and before
  // CreateFixedNodes.
  treeView_ = std::make_unique<Win32TreeView>(tvwclass);
  // Without a category source treeLogic_ stays null, and each use of it tests for that.
  if (services_.Categories)
    treeLogic_ = std::make_unique<TCategoryTreeLogic>(
        *treeView_, *services_.Categories, *services_.Desktop, static_cast<IRefreshPort&>(*this),
        static_cast<ICategoryEditorLauncher&>(*this));
  CreateFixedNodes();
  // Called after grid, splitter and tree exist, because it places all of them.
  LayoutSplit(kScrollBoxDesignWidth);

  Bevel1 = CreateChild(form, kBevelClass, "", WS_VISIBLE | WS_CLIPSIBLINGS | kBevelBottomLine, 8,
                       320, 545, 10);
  Bevel2 = CreateChild(form, kBevelClass, "", WS_VISIBLE | WS_CLIPSIBLINGS | kBevelLoweredFrame, 8,
                       344, 395, 26);
  lblStatus = CreateChild(form, L"STATIC", "", WS_VISIBLE | WS_CLIPSIBLINGS | SS_LEFT | SS_NOPREFIX,
                          18, 351, 0, 0);
  // The bevels lie below the controls they frame.
  for (HWND bevel : {Bevel1, Bevel2})
    SetWindowPos(bevel, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  btnSave = CreateChild(form, L"BUTTON", "保存(&S)", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 416,
                        344, 67, 25, kbtnSave);
  // Enabled later by logic_ through SetSaveEnabled.
  EnableWindow(btnSave, FALSE);
  btnClose = CreateChild(form, L"BUTTON", "关闭(&C)", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 488,
                         344, 67, 25, kbtnClose);
  // Never made visible: it just stores the URLs between SetUrls and BuildFlashItems. Without
  // LBS_SORT it keeps them in the order they were added.
  lsb_FlashsInWeb = CreateChild(form, L"LISTBOX", "", LBS_NOINTEGRALHEIGHT, 0, 0, 0, 0);

  // Owned by the form, so it is destroyed along with it.
  toolTips_ =
      CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                      WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, form, nullptr, ModuleInstance(), nullptr);
}

void TFormShowAllSwf::CreateMenus() {
  poptreeview = CreatePopupMenu();
  AppendMenuW(poptreeview, MF_STRING, kAddaCategoryMenu, Widen("添加新类别(&A)").c_str());
  AppendMenuW(poptreeview, MF_STRING, kDeleteCategoryMenu, Widen("删除此类别(&D)").c_str());
  // The delete command carries its picture.
  deleteImage_ = MakePictureBitmap(kImageDelete, GetSysColor(COLOR_MENU));
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_BITMAP;
  info.hbmpItem = deleteImage_;
  SetMenuItemInfoW(poptreeview, kDeleteCategoryMenu, FALSE, &info);

  popFlashList = CreatePopupMenu();
  AppendMenuW(popFlashList, MF_STRING, kCopyUrl1, Widen("复制 &Url").c_str());
  AppendMenuW(popFlashList, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(popFlashList, MF_STRING, kOpenthisflashindefaultplayer1,
              Widen("用默认浏览器打开此 &Flash").c_str());
  AppendMenuW(popFlashList, MF_STRING, kOpenthisflashinInternetExplorer1,
              Widen("用 &Internet Explorer 打开此 Flash").c_str());
}

// The last argument of AddChild is the node's data, here the category id: 1, 2 and 3 for the fixed
// categories, 0 for the root and the samples.
void TFormShowAllSwf::CreateFixedNodes() {
  Win32TreeView& tree = *treeView_;
  TTreeNode* root = tree.AddChild(nullptr, "Moviro", kImageRoot, kImageRoot, 0);
  tree.AddChild(root, "Downloading", kImageDownloading, kImageDownloading, 1);
  TTreeNode* downloaded = tree.AddChild(root, "Downloaded", kImageDownloaded, kImageDownloaded, 2);
  // Design-time samples; the first fill from the database replaces them.
  for (const char* sample : {"Mtv", "Games", "Fun"})
    tree.AddChild(downloaded, sample, kImageCategory, kImageCategory, 0);
  tree.AddChild(root, "Deleted", kImageDeleted, kImageDeleted, 3);
  tree.ExpandAll(root);
}

void TFormShowAllSwf::LayoutSplit(int scrollWidth) {
  // The tree keeps at least a sliver; the grid keeps at least one column.
  scrollWidth_ = std::clamp(scrollWidth, kCellPitchX, kSplitWidth - kSplitterWidth - 20);
  SetWindowPos(scrbFlashList, nullptr, 0, 0, scrollWidth_, kSplitHeight, SWP_NOZORDER);
  SetWindowPos(spl1, nullptr, scrollWidth_, 0, kSplitterWidth, kSplitHeight, SWP_NOZORDER);
  SetWindowPos(tvwclass, nullptr, scrollWidth_ + kSplitterWidth, 0,
               kSplitWidth - scrollWidth_ - kSplitterWidth, kSplitHeight, SWP_NOZORDER);
  // A new grid width changes the visible page, so ranges and position have to be worked out again.
  UpdateScrollBars();
}

void TFormShowAllSwf::FormCreate() {
  // Before the selection below, because a reload can replace the nodes.
  ReloadCategoryTree();
  SetWindowPos(pnlContainer, nullptr, 0, 0, 0, 0, SWP_NOZORDER);
  UpdateScrollBars();
  // "ref1" reaches this window by its class name; the number is the system's.
  refreshMessage_ = services_.Messages ? companion::RegisterRefreshMessage(*services_.Messages)
                                       : RegisterWindowMessageW(L"ref1");
  logic_.SetRefreshMessage(refreshMessage_);
  if (TTreeNode* node = window::NodeAtOverallPosition(*treeView_, 2)) treeView_->Select(node);
}

void TFormShowAllSwf::FormDestroy() {
  // logic_ got plain pointers to the cells from CreatePreviewCell, so its items go before the
  // cells that they point to. The cells go while their parent window still exists.
  logic_.Items().Clear();
  cells_.clear();
  if (IsWindow(FormShowAllSwf)) {
    SetWindowLongPtrW(FormShowAllSwf, GWLP_USERDATA, 0);
    // The controls' procedures must not reach this object while they go.
    for (HWND w : {scrbFlashList, pnlContainer, spl1})
      if (IsWindow(w)) SetWindowLongPtrW(w, GWLP_USERDATA, 0);
    DestroyWindow(FormShowAllSwf);
  }
  FormShowAllSwf = nullptr;
  // These menus are not attached to a window, so DestroyWindow leaves them alone.
  if (poptreeview) DestroyMenu(poptreeview);
  if (popFlashList) DestroyMenu(popFlashList);
  if (deleteImage_) DeleteObject(deleteImage_);
  // A tree view does not destroy its normal image list, and WM_SETICON does not pass on ownership
  // of the icon; both are released after the window that used them.
  if (imgltreeview) ImageList_Destroy(imgltreeview);
  if (icon_) DestroyIcon(icon_);
  // With the handles cleared, another call would find nothing to release.
  poptreeview = popFlashList = nullptr;
  deleteImage_ = nullptr;
  imgltreeview = nullptr;
  icon_ = nullptr;
}

// Replaces the stored list but builds no cells; BuildFlashItems has to follow for the grid to
// change.
void TFormShowAllSwf::SetUrls(const std::vector<std::string>& urls) {
  SendMessageW(lsb_FlashsInWeb, LB_RESETCONTENT, 0, 0);
  for (const auto& url : urls)
    SendMessageW(lsb_FlashsInWeb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(url).c_str()));
}

void TFormShowAllSwf::BuildFlashItems() {
  std::vector<std::string> urls;
  const auto count = static_cast<int>(SendMessageW(lsb_FlashsInWeb, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const auto length =
        static_cast<int>(SendMessageW(lsb_FlashsInWeb, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0));
    // LB_GETTEXT also writes a terminating null: a URL of 20 characters needs 21, and the resize
    // below cuts it back to 20. LB_GETTEXTLEN returns -1 on failure, which max turns into an empty
    // text.
    std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
    SendMessageW(lsb_FlashsInWeb, LB_GETTEXT, static_cast<WPARAM>(i),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(std::max(length, 0)));
    urls.push_back(Narrow(text));
  }
  logic_.BuildFlashItems(urls);
}

void TFormShowAllSwf::Show() {
  // Reset here because CloseWindow leaves it set; otherwise ShowModal would find its loop already
  // ended on a second showing.
  closed_ = false;
  ShowWindow(FormShowAllSwf, IsIconic(FormShowAllSwf) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(FormShowAllSwf);
  UpdateWindow(FormShowAllSwf);
}

int TFormShowAllSwf::ShowModal() {
  Show();
  // The filter lets AppMessage see each message before it is dispatched. It is given to this loop
  // alone, so a plain Show does not bring the right-button hook with it.
  RunModalLoop(FormShowAllSwf, nullptr, closed_, [this](MSG& msg) { return AppMessage(msg); });
  ShowWindow(FormShowAllSwf, SW_HIDE);
  return 0;
}

bool TFormShowAllSwf::AppMessage(MSG& msg) {
  // Tests the message first, so that the class name lookup is done for right-button presses and
  // not for all traffic.
  if (msg.message != WM_RBUTTONDOWN || msg.hwnd == nullptr || !IsPlayerWindow(msg.hwnd))
    return false;
  // The player never sees the press, so its own menu does not appear.
  PopupFlashList(CursorPosition());
  return true;
}

void TFormShowAllSwf::ReloadCategoryTree() {
  // Counts the calls, with or without a category source.
  ++reloadCount_;
  if (treeLogic_) {
    treeLogic_->ReloadCategoryTree();
    return;
  }
  // Without the collection database the design-time nodes stay; the fixed ones still carry
  // the reserved category ids.
  const std::pair<const char*, int> reserved[] = {
      {"downloading", 1}, {"downloaded", 2}, {"deleted", 3}};
  for (const auto& [name, data] : reserved)
    if (TTreeNode* node = FindNodeByName(*treeView_, name)) treeView_->SetData(node, data);
  if (TTreeNode* root = treeView_->FirstNode()) treeView_->ExpandAll(root);
}

// The error boundary for user actions: an exception must not travel through a window procedure
// into the system's code, so one derived from std::exception is shown to the user and ends here.
void TFormShowAllSwf::RunCommand(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& error) {
    services_.Desktop->ShowError(error.what());
  }
}

// Both the buttons and the popup menus end here, so their ids must differ. An unknown id does
// nothing, and neither do the tree commands without treeLogic_.
void TFormShowAllSwf::Command(UINT id) {
  RunCommand([this, id] {
    switch (id) {
      case kbtnSave:
        logic_.btnSaveClick();
        break;
      case kbtnClose:
        logic_.btnCloseClick();
        break;
      case kAddaCategoryMenu:
        if (treeLogic_) treeLogic_->AddaCategoryMenuClick();
        break;
      case kDeleteCategoryMenu:
        if (treeLogic_) treeLogic_->DeleteCategoryMenuClick();
        break;
      case kCopyUrl1:
        logic_.CopyUrl1Click();
        break;
      case kOpenthisflashindefaultplayer1:
        logic_.Openthisflashindefaultplayer1Click();
        break;
      case kOpenthisflashinInternetExplorer1:
        logic_.OpenthisflashinInternetExplorer1Click();
        break;
      default:
        break;
    }
  });
}

void TFormShowAllSwf::RunLater(std::function<void()> step) {
  // Stored before posting, so the message finds its step. The step runs from the message loop,
  // after the current handler has returned.
  later_.push_back(std::move(step));
  PostMessageW(FormShowAllSwf, kRunLaterMessage, 0, 0);
}

void TFormShowAllSwf::PopupFlashList(POINT screen) {
  // Kept before the menu opens, so that the chosen command acts on the spot that was clicked and
  // not on where the pointer is by then.
  logic_.SetPopupPoint({screen.x, screen.y});
  EnableMenuItem(popFlashList, kOpenthisflashinInternetExplorer1,
                 MF_BYCOMMAND | (logic_.CanOpenInInternetExplorer() ? MF_ENABLED : MF_GRAYED));
  // A popup menu closes on a click elsewhere only if its owner is the foreground window.
  SetForegroundWindow(FormShowAllSwf);
  const UINT id = static_cast<UINT>(TrackPopupMenu(popFlashList,
                                                   TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN,
                                                   screen.x, screen.y, 0, FormShowAllSwf, nullptr));
  // TPM_RETURNCMD makes the menu return the chosen id instead of sending WM_COMMAND; 0 means it
  // was dismissed.
  if (id != 0) Command(id);
}

void TFormShowAllSwf::PopupTreeMenu(POINT screen) {
  SetForegroundWindow(FormShowAllSwf);
  const UINT id =
      static_cast<UINT>(TrackPopupMenu(poptreeview, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN,
                                       screen.x, screen.y, 0, FormShowAllSwf, nullptr));
  if (id != 0) Command(id);
}

// Cells are numbered from 0 in the order of their creation. Out of range, negative included, gives
// null, as in CheckBoxOf and PlayerWindowOf.
HWND TFormShowAllSwf::CellOf(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < cells_.size()
             ? cells_[static_cast<std::size_t>(index)]->Panel()
             : nullptr;
}

HWND TFormShowAllSwf::CheckBoxOf(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < cells_.size()
             ? cells_[static_cast<std::size_t>(index)]->CheckBox()
             : nullptr;
}

// True as soon as one cell is loading; false for an empty grid.
bool TFormShowAllSwf::PreviewsLoading() const {
  for (const auto& cell : cells_)
    if (cell->Loading()) return true;
  return false;
}

std::vector<std::string> TFormShowAllSwf::PreviewLinesOf(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < cells_.size()
             ? cells_[static_cast<std::size_t>(index)]->PreviewLines()
             : std::vector<std::string>{};
}

// Null also for a valid index whose cell has no player window at the moment.
HWND TFormShowAllSwf::PlayerWindowOf(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < cells_.size()
             ? cells_[static_cast<std::size_t>(index)]->PlayerWindow()
             : nullptr;
}

bool TFormShowAllSwf::IsPlayerWindow(HWND window) const {
  // A window class name has at most 256 characters, plus the terminating null.
  wchar_t name[257] = {};
  GetClassNameW(window, name, 257);
  if (FlashListLogic::AppMessageWantsPopup(WM_RBUTTONDOWN, Narrow(name))) return true;
  // A control may name its window otherwise, or take the press in a window of its own inside.
  for (const auto& cell : cells_) {
    HWND player = cell->PlayerWindow();
    if (player != nullptr && (window == player || IsChild(player, window))) return true;
  }
  return false;
}

// --- scrolling

void TFormShowAllSwf::UpdateScrollBars() {
  // Both windows are needed for measuring.
  if (scrbFlashList == nullptr || pnlContainer == nullptr) return;
  RECT container;
  GetWindowRect(pnlContainer, &container);
  const int width = container.right - container.left;
  const int height = container.bottom - container.top;
  // Twice round: showing one bar narrows the room for the other.
  for (int pass = 0; pass < 2; ++pass) {
    RECT client;
    GetClientRect(scrbFlashList, &client);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    info.nMin = 0;
    // The range is inclusive, so a height of 400 gives a maximum of 399. Windows hides a bar when
    // the page covers its whole range.
    info.nMax = std::max(height - 1, 0);
    info.nPage = static_cast<UINT>(client.bottom);
    SetScrollInfo(scrbFlashList, SB_VERT, &info, TRUE);
    info.nMax = std::max(width - 1, 0);
    info.nPage = static_cast<UINT>(client.right);
    SetScrollInfo(scrbFlashList, SB_HORZ, &info, TRUE);
  }
  // A move by 0 changes nothing by itself but clamps the old position to the new range and puts
  // the container where the bars say.
  ScrollGridBy(SB_VERT, 0);
  ScrollGridBy(SB_HORZ, 0);
}

// Moves one bar by delta pixels and shifts the container to match. The bars hold the scroll
// position; no separate copy is kept. Any delta may be passed, because the result is clamped.
void TFormShowAllSwf::ScrollGridBy(int bar, int delta) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(scrbFlashList, bar, &info);
  // The last position that still fills the page: a maximum of 399 with a page of 300 gives 100.
  // From 80, a delta of 30 therefore stops at 100. Content smaller than the page gives 0.
  const int limit = std::max(0, info.nMax - static_cast<int>(info.nPage) + 1);
  const int position = std::clamp(info.nPos + delta, 0, limit);
  info.fMask = SIF_POS;
  info.nPos = position;
  SetScrollInfo(scrbFlashList, bar, &info, TRUE);
  // The container is placed by both coordinates at once, so the other bar's position is read back
  // to keep that axis where it is.
  SCROLLINFO other{};
  other.cbSize = sizeof other;
  other.fMask = SIF_POS;
  GetScrollInfo(scrbFlashList, bar == SB_VERT ? SB_HORZ : SB_VERT, &other);
  const int x = bar == SB_VERT ? other.nPos : position;
  const int y = bar == SB_VERT ? position : other.nPos;
  SetWindowPos(pnlContainer, nullptr, -x, -y, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
}

void TFormShowAllSwf::ScrollGridTo(int y) {
  // Turns a target into a distance: going to 120 from 50 scrolls by 70, within the same limits.
  ScrollGridBy(SB_VERT, y - GridScrollPosition());
}

int TFormShowAllSwf::GridScrollPosition() const {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_POS;
  GetScrollInfo(scrbFlashList, SB_VERT, &info);
  return info.nPos;
}

// --- IFlashListView

void TFormShowAllSwf::SetScrollBoxWidth(int width) {
  LayoutSplit(width);
}

TSize TFormShowAllSwf::ContainerSize() const {
  RECT rc;
  // Window rectangles are in screen coordinates, so the difference is the full size, including
  // what is scrolled out of sight.
  GetWindowRect(pnlContainer, &rc);
  return {rc.right - rc.left, rc.bottom - rc.top};
}

void TFormShowAllSwf::SetContainerSize(TSize size) {
  SetWindowPos(pnlContainer, nullptr, 0, 0, size.Width, size.Height, SWP_NOZORDER | SWP_NOMOVE);
  // The ranges depend on the container's size, so the bars have to follow each change.
  UpdateScrollBars();
}

ICheckBox* TFormShowAllSwf::CreatePreviewCell(const TBounds& bounds, const std::string& hint,
                                              const std::string& caption,
                                              const std::string& movie) {
  // cells_ owns the cell and the caller gets a plain pointer, valid until FormDestroy clears the
  // list. Growth of the vector moves the unique_ptrs and not the cells, so earlier pointers stay
  // good.
  auto cell = std::make_unique<TPreviewCell>(pnlContainer, bounds, caption, movie);
  // The cell's hint: the movie URL.
  std::wstring text = Widen(hint);
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  // The tool is identified by the panel's window handle, and the tooltip control subclasses that
  // panel to see the mouse itself, so no mouse messages need relaying.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = FormShowAllSwf;
  tool.uId = reinterpret_cast<UINT_PTR>(cell->Panel());
  tool.lpszText = text.data();
  SendMessageW(toolTips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  cells_.push_back(std::move(cell));
  return cells_.back().get();
}

void TFormShowAllSwf::SetStatusText(const std::string& text) {
  SetText(lblStatus, text);
  // The label is created with no size and is fitted to each new text.
  const SIZE size = TextExtent(lblStatus, text);
  SetWindowPos(lblStatus, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOMOVE);
}

void TFormShowAllSwf::SetSaveEnabled(bool enabled) {
  EnableWindow(btnSave, enabled ? TRUE : FALSE);
}

// No value means that nothing is selected, which differs from a selected node whose data is 0.
std::optional<std::int32_t> TFormShowAllSwf::SelectedNodeData() const {
  TTreeNode* node = treeView_->Selected();
  if (node == nullptr) return std::nullopt;
  return treeView_->Data(node);
}

TPoint TFormShowAllSwf::ScreenToContainer(TPoint screen) const {
  POINT p{screen.X, screen.Y};
  // Scrolling moves the container itself, so the offset is already included: with the grid
  // scrolled by 50, a point 10 pixels below the top of the visible area gives y = 60.
  ScreenToClient(pnlContainer, &p);
  return {p.x, p.y};
}

void TFormShowAllSwf::CloseWindow() {
  // Ends the loop in ShowModal. The window is hidden and not destroyed, so Show can bring it back
  // with its contents.
  closed_ = true;
  ShowWindow(FormShowAllSwf, SW_HIDE);
}

void TFormShowAllSwf::PostRefresh() {
  // Without a message service nothing is sent.
  if (services_.Messages) companion::PostRefresh(*services_.Messages);
}

void TFormShowAllSwf::ShowEditor(store::TCategoryObject& category, const std::string& mode) {
  // Needs a category source. The launcher interface is handed to treeLogic_, which exists only
  // with one.
  windowUtil_->ShowEditor(CategoryManageClass(*services_.Categories, *services_.Desktop), &category,
                          mode);
}

store::TCategoryObject* TFormShowAllSwf::Result() const {
  // Read from the same window utility that ShowEditor used, whether supplied or our own.
  return windowUtil_->Category;
}

// --- window procedures

LRESULT TFormShowAllSwf::FormProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
      // Enter and Esc reach the window as IDOK and IDCANCEL: neither is bound.
      if (HIWORD(wParam) == BN_CLICKED &&
          (LOWORD(wParam) == kbtnSave || LOWORD(wParam) == kbtnClose))
        Command(LOWORD(wParam));
      return 0;
    case WM_CLOSE:
      // The close box closes as Close does; nothing is sent.
      Command(kbtnClose);
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->hwndFrom == tvwclass && header->code == NM_RCLICK) {
        // Any mouse button selects the node under the pointer; the right one opens its menu.
        const POINT screen = CursorPosition();
        POINT client = screen;
        ScreenToClient(tvwclass, &client);
        TTreeNode* node = treeView_->NodeAt(client);
        if (treeLogic_)
          treeLogic_->tvwclassMouseDown(node);
        else if (node != nullptr)
          treeView_->Select(node);
        PopupTreeMenu(screen);
        // Nonzero tells the tree that the click has been dealt with, so its default handling does
        // not follow.
        return 1;
      }
      return 0;
    }
    case WM_CONTEXTMENU:
      if (reinterpret_cast<HWND>(wParam) == tvwclass) {
        POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // The menu key and Shift+F10 send -1, -1 in place of a position; the menu then opens at
        // the pointer.
        if (screen.x == -1 && screen.y == -1) screen = CursorPosition();
        PopupTreeMenu(screen);
        return 0;
      }
      break;
    case kRunLaterMessage: {
      std::vector<std::function<void()>> steps;
      // Taking the whole list first lets a step call RunLater without changing the list being
      // walked. Two steps queued together both run on the first message, and the second message
      // finds the list empty.
      steps.swap(later_);
      // Each step has its own error boundary, so a failure in one does not skip the next.
      for (auto& step : steps) RunCommand(step);
      return 0;
    }
    default:
      break;
  }
  const LRESULT result = DefWindowProcW(window, msg, wParam, lParam);
  // The normal handling first; then the refresh rule.
  if (msg >= platform::kFirstRegisteredMessage) RunCommand([this, msg] { logic_.WndProc(msg); });
  return result;
}

LRESULT TFormShowAllSwf::ScrollBoxProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_VSCROLL:
    case WM_HSCROLL: {
      const int bar = msg == WM_VSCROLL ? SB_VERT : SB_HORZ;
      SCROLLINFO info{};
      info.cbSize = sizeof info;
      info.fMask = SIF_ALL;
      GetScrollInfo(window, bar, &info);
      int delta = 0;
      switch (LOWORD(wParam)) {
        case SB_LINEUP:
          delta = -kScrollStep;
          break;
        case SB_LINEDOWN:
          delta = kScrollStep;
          break;
        case SB_PAGEUP:
          delta = -static_cast<int>(info.nPage);
          break;
        case SB_PAGEDOWN:
          delta = static_cast<int>(info.nPage);
          break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
          // The track position comes from SCROLLINFO because the one in wParam has just 16 bits.
          delta = info.nTrackPos - info.nPos;
          break;
        case SB_TOP:
          delta = -info.nPos;
          break;
        case SB_BOTTOM:
          // More than the distance left; ScrollGridBy clamps it to the end.
          delta = info.nMax;
          break;
        default:
          break;
      }
      ScrollGridBy(bar, delta);
      return 0;
    }
    case WM_MOUSEWHEEL:
      // One notch is 120, so turning the wheel away from the user gives -1 * 6 * 3 = -18 and the
      // grid moves up by 18 pixels.
      ScrollGridBy(SB_VERT, -GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * kScrollStep * 3);
      return 0;
    default:
      return DefWindowProcW(window, msg, wParam, lParam);
  }
}

LRESULT TFormShowAllSwf::ContainerProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CONTEXTMENU) {
    // The grid's menu, also for the cells and check boxes, which have none of their own.
    POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (screen.x == -1 && screen.y == -1) screen = CursorPosition();
    PopupFlashList(screen);
    return 0;
  }
  // The container has no bars of its own, so the scroll box does the scrolling.
  if (msg == WM_MOUSEWHEEL) return SendMessageW(scrbFlashList, msg, wParam, lParam);
  return DefWindowProcW(window, msg, wParam, lParam);
}

LRESULT TFormShowAllSwf::SplitterProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETCURSOR:
      SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_SIZEWE)));
      return TRUE;
    case WM_LBUTTONDOWN:
      // Where inside the splitter the press landed; zero or more also means that a drag is going
      // on, and -1 that none is.
      splitterGrab_ = GET_X_LPARAM(lParam);
      // With the capture the moves keep coming when the pointer leaves the narrow bar.
      SetCapture(window);
      return 0;
    case WM_MOUSEMOVE:
      if (splitterGrab_ >= 0 && (wParam & MK_LBUTTON)) {
        POINT p{GET_X_LPARAM(lParam), 0};
        // The splitter moves during the drag, so its own coordinates shift with it; the panel's
        // stay put. Grabbed at 2 with the pointer at 300 in the panel, the new grid width is 298.
        MapWindowPoints(window, pnlSplit, &p, 1);
        LayoutSplit(p.x - splitterGrab_);
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      if (splitterGrab_ >= 0) {
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into this procedure;
        // that nested call then finds no drag. If another window took the capture, there is
        // nothing to release.
        splitterGrab_ = -1;
        if (GetCapture() == window) ReleaseCapture();
      }
      return 0;
    default:
      return DefWindowProcW(window, msg, wParam, lParam);
  }
}

}  // namespace window::win32
