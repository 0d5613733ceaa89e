// What the Flash list window does, free of any widget toolkit: it drives a view
// interface that the Qt window implements and that tests replace with a fake.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "window/FlashItems.h"
#include "window/FormServices.h"
#include "window/PreviewGrid.h"
#include "window/WindowServices.h"

namespace window {

// The controls of the window that the logic reads and changes.
class IFlashListView {
 public:
  virtual ~IFlashListView() = default;
  virtual void SetScrollBoxWidth(int width) = 0;
  virtual TSize ContainerSize() const = 0;
  virtual void SetContainerSize(TSize size) = 0;
  // Creates the cell panel with hint, its check box with caption and its player
  // playing movie; returns the check box, which the grid owns.
  virtual ICheckBox* CreatePreviewCell(const TBounds& bounds, const std::string& hint,
                                       const std::string& caption, const std::string& movie) = 0;
  virtual void SetStatusText(const std::string& text) = 0;
  virtual void SetSaveEnabled(bool enabled) = 0;
  // The data value of the selected tree node, none when nothing is selected.
  virtual std::optional<std::int32_t> SelectedNodeData() const = 0;
  virtual TPoint ScreenToContainer(TPoint screen) const = 0;
  virtual void CloseWindow() = 0;
  virtual void ReloadCategoryTree() = 0;
};

// The class name of the Flash player control, which AppMessage looks for.
inline constexpr const char* kFlashPlayerClassName = "MacromediaFlashPlayerActiveX";
inline constexpr std::uint32_t kWmRButtonDown = 0x0204;
inline constexpr const char* kInternetExplorerProgram = "iexplore.exe";

class FlashListLogic {
 public:
  FlashListLogic(IFlashListView& view, IDesktop& desktop, ICompanionPort& companion,
                 FileNameFunction fileName);

  FlashItems& Items() { return items_; }
  const FlashItems& Items() const { return items_; }

  // Appends one item per URL, in order, then builds the grid.
  void BuildFlashItems(const std::vector<std::string>& urls);
  void BuildPreviewGrid();
  void AddPreviewCell(int column, int row, TFlashItemObject& item);

  // Sends every ticked movie in grid order with the selected category, then closes.
  void btnSaveClick();
  void btnCloseClick();
  // -1 with no selection; the reserved nodes (data below 4) give 2.
  std::int32_t GetSelectedCategoryId() const;

  // Remembers the screen point where the movie menu was popped up.
  void SetPopupPoint(TPoint screen) { popupPoint_ = screen; }
  TPoint PopupPoint() const { return popupPoint_; }
  // The item under the popup point; raises EListError when it lies on no movie.
  TFlashItemObject& CellAtPopupPoint();

  void CopyUrl1Click();
  // Opens the movie's URL with the desktop's default handler, web addresses only.
  void Openthisflashindefaultplayer1Click();
  void OpenthisflashinInternetExplorer1Click();
  // Whether the browser program of that command is on the PATH (the command is disabled
  // otherwise).
  bool CanOpenInInternetExplorer() const;

  void SetRefreshMessage(std::uint32_t message) { refreshMessage_ = message; }
  std::uint32_t RefreshMessage() const { return refreshMessage_; }
  // Called after the normal handling of each window message.
  void WndProc(std::uint32_t message);
  // True when a message to a window of className must be taken from its
  // target and answered with the movie menu.
  static bool AppMessageWantsPopup(std::uint32_t message, const std::string& className);

 private:
  IFlashListView& view_;
  IDesktop& desktop_;
  ICompanionPort& companion_;
  FileNameFunction fileName_;
  FlashItems items_;
  TPoint popupPoint_;
  std::uint32_t refreshMessage_ = 0;
};

// True for an http:// or https:// address (letter case ignored in the scheme).
bool IsWebUrl(const std::string& url);

}  // namespace window
