// The Flash list window as a native Win32 window of class "TFormShowAllSwf": the preview grid
// of a page's movies with check boxes in a scroll box, the category tree in a comctl32 tree
// view, Save and Close, the movie and tree menus, and the refresh message "ref1". The rules are
// FlashListLogic's and TCategoryTreeLogic's; this class only shows them. Runs on the thread
// that created it, in its own modal loop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "window/CategoryTree.h"
#include "window/FlashListLogic.h"
#include "window/FormServices.h"
#include "window/WindowUtil.h"
#include "window/win32/Win32TreeView.h"
#include "window/win32/Win32Ui.h"

namespace window::win32 {

class TPreviewCell;

class TFormShowAllSwf : private IFlashListView,
                        private IRefreshPort,
                        private ICategoryEditorLauncher {
 public:
  // Creates the window (hidden) and runs FormCreate. The services must outlive the window;
  // raises std::invalid_argument without a desktop or a companion port.
  explicit TFormShowAllSwf(const window::TFormShowAllSwfServices& services);
  // Runs FormDestroy and destroys the window.
  ~TFormShowAllSwf() override;
  TFormShowAllSwf(const TFormShowAllSwf&) = delete;
  TFormShowAllSwf& operator=(const TFormShowAllSwf&) = delete;

  // Replaces the content of lsb_FlashsInWeb.
  void SetUrls(const std::vector<std::string>& urls);
  // One item and one preview cell per line of lsb_FlashsInWeb.
  void BuildFlashItems();
  // Shows the window and runs its modal loop; returns when it is closed (0).
  int ShowModal();
  // Shows the window without a loop of its own (scripts, tests); the caller pumps messages.
  void Show();

  // The category tree's one loading point (also what "ref1" runs).
  void ReloadCategoryTree() override;
  int ReloadCount() const { return reloadCount_; }

  // Runs a window command; an error it raises is shown in a message box with the error's text
  // and the window stays open.
  void RunCommand(const std::function<void()>& command);
  // Runs the command of a menu item or button id (the k... ids below) through RunCommand.
  void Command(UINT id);
  // Runs step once the window's loop (or a modal loop inside it) next takes messages.
  void RunLater(std::function<void()> step);
  // Pops up the movie menu at a screen point and runs the chosen command.
  void PopupFlashList(POINT screen);
  // Scrolls the grid to a vertical position of the container (clamped to its range).
  void ScrollGridTo(int y);
  int GridScrollPosition() const;

  FlashListLogic& Logic() { return logic_; }
  // The category tree's commands; null without a category source.
  TCategoryTreeLogic* TreeLogic() { return treeLogic_.get(); }
  Win32TreeView& TreeView() { return *treeView_; }
  TWindowUtil& WindowUtil() { return *windowUtil_; }
  std::int32_t GetSelectedCategoryId() const { return logic_.GetSelectedCategoryId(); }
  // Whether the modal loop has been ended (by Save, Close or the close box).
  bool Closed() const { return closed_; }
  // The cell panel and the check box of item index, null past the last one.
  HWND CellOf(int index) const;
  HWND CheckBoxOf(int index) const;
  // Whether a cell still reads its movie's header.
  bool PreviewsLoading() const;
  // The preview lines cell index shows under its file name.
  std::vector<std::string> PreviewLinesOf(int index) const;
  // The window of the player control cell index hosts, null when it shows the preview.
  HWND PlayerWindowOf(int index) const;
  // Whether a right-click on window is one on a player: a window of the player's class, or a
  // hosted control's window or one inside it.
  bool IsPlayerWindow(HWND window) const;

  // The window itself and its controls, by their design names.
  HWND FormShowAllSwf = nullptr;
  HWND pnlSplit = nullptr;
  HWND scrbFlashList = nullptr;
  HWND pnlContainer = nullptr;
  HWND spl1 = nullptr;
  HWND tvwclass = nullptr;
  HWND Bevel1 = nullptr;
  HWND Bevel2 = nullptr;
  HWND lblStatus = nullptr;
  HWND btnSave = nullptr;
  HWND btnClose = nullptr;
  HWND lsb_FlashsInWeb = nullptr;
  HIMAGELIST imgltreeview = nullptr;
  HMENU poptreeview = nullptr;
  HMENU popFlashList = nullptr;

  // Command ids of the buttons and menu items.
  static constexpr UINT kbtnSave = 101;
  static constexpr UINT kbtnClose = 102;
  static constexpr UINT kAddaCategoryMenu = 201;
  static constexpr UINT kDeleteCategoryMenu = 202;
  static constexpr UINT kCopyUrl1 = 301;
  static constexpr UINT kOpenthisflashindefaultplayer1 = 302;
  static constexpr UINT kOpenthisflashinInternetExplorer1 = 303;

  // The window procedures of the form and of its own controls.
  LRESULT FormProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT ScrollBoxProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT ContainerProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT SplitterProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

 private:
  void CreateControls();
  void CreateMenus();
  void CreateFixedNodes();
  void LayoutSplit(int scrollWidth);
  void UpdateScrollBars();
  void ScrollGridBy(int bar, int delta);
  void FormCreate();
  void FormDestroy();
  bool AppMessage(MSG& msg);
  void PopupTreeMenu(POINT screen);

  // IFlashListView
  void SetScrollBoxWidth(int width) override;
  TSize ContainerSize() const override;
  void SetContainerSize(TSize size) override;
  ICheckBox* CreatePreviewCell(const TBounds& bounds, const std::string& hint,
                               const std::string& caption, const std::string& movie) override;
  void SetStatusText(const std::string& text) override;
  void SetSaveEnabled(bool enabled) override;
  std::optional<std::int32_t> SelectedNodeData() const override;
  TPoint ScreenToContainer(TPoint screen) const override;
  void CloseWindow() override;
  // IRefreshPort
  void PostRefresh() override;
  // ICategoryEditorLauncher
  void ShowEditor(store::TCategoryObject& category, const std::string& mode) override;
  store::TCategoryObject* Result() const override;

  window::TFormShowAllSwfServices services_;
  FlashListLogic logic_;
  TWindowUtil ownWindowUtil_;
  TWindowUtil* windowUtil_;
  std::unique_ptr<Win32TreeView> treeView_;
  std::unique_ptr<TCategoryTreeLogic> treeLogic_;
  std::vector<std::unique_ptr<TPreviewCell>> cells_;
  std::vector<std::function<void()>> later_;
  HWND toolTips_ = nullptr;
  HICON icon_ = nullptr;
  HBITMAP deleteImage_ = nullptr;
  UINT refreshMessage_ = 0;
  int scrollWidth_ = 0;
  int splitterGrab_ = -1;  // the pointer's offset in the splitter while it is dragged
  int reloadCount_ = 0;
  bool closed_ = false;
};

}  // namespace window::win32
