// The Flash list window's commands, over the view and service interfaces.
#include "window/FlashListLogic.h"

#include <cctype>
#include "base/Text.h"

namespace window {

// Turns movie addresses into a grid of preview cells and carries out the window's commands on
// them. BuildFlashItems fills items_, and the grid step gives each item the check box that
// btnSaveClick later reads. The context menu commands find their movie again from popupPoint_, so
// that point must be set before they run. Widgets, desktop and companion are reached only through
// the interfaces passed in.
FlashListLogic::FlashListLogic(IFlashListView& view, IDesktop& desktop, ICompanionPort& companion,
                               FileNameFunction fileName)
    : view_(view), desktop_(desktop), companion_(companion), fileName_(std::move(fileName)) {}

void FlashListLogic::BuildFlashItems(const std::vector<std::string>& urls) {
  for (const auto& url : urls) items_.Add(url);
  BuildPreviewGrid();
}

void FlashListLogic::BuildPreviewGrid() {
  const int count = static_cast<int>(items_.Count());
  if (count < 3) view_.SetScrollBoxWidth(ScrollBoxWidth(count));
  // Cells fill row by row: item 0 is at column 0 of row 0, and item kGridColumns starts row 1.
  for (int k = 0; k < count; ++k)
    AddPreviewCell(k % kGridColumns, k / kGridColumns, items_.Items(k));
  view_.SetStatusText(StatusText(count));
  if (count > 0) view_.SetSaveEnabled(true);
}

void FlashListLogic::AddPreviewCell(int column, int row, TFlashItemObject& item) {
  const TBounds bounds = CellBounds(column, row);
  item.CheckBox = view_.CreatePreviewCell(bounds, item.Url, fileName_(item.Url), item.Url);
  const TSize current = view_.ContainerSize();
  const TSize grown = GrowContainer(current, bounds);
  // The size is passed on only when this cell needs more room, which spares the view needless
  // resizing.
  if (grown != current) view_.SetContainerSize(grown);
}

void FlashListLogic::btnSaveClick() {
  std::vector<std::string> ticked;
  for (std::size_t k = 0; k < items_.Count(); ++k) {
    const auto& item = items_.Items(static_cast<int>(k));
    // An item without a check box counts as not ticked.
    if (item.CheckBox != nullptr && item.CheckBox->Checked()) ticked.push_back(item.Url);
  }
  // With nothing ticked the companion is not called, but the window closes all the same.
  if (!ticked.empty()) companion_.SendAddDownloads(ticked, GetSelectedCategoryId());
  view_.CloseWindow();
}

void FlashListLogic::btnCloseClick() {
  view_.CloseWindow();
}

std::int32_t FlashListLogic::GetSelectedCategoryId() const {
  const auto data = view_.SelectedNodeData();
  if (!data) return -1;
  // Values below 4 all become 2, the value the tree fill gives "downloaded": 1 and 3 yield 2,
  // while 7 stays 7. Without a selection the result is -1.
  return *data < 4 ? 2 : *data;
}

// Converts the stored screen point to container coordinates and then to an index. Items raises
// EListError when that index lies outside the list, so callers get a real item or an exception.
TFlashItemObject& FlashListLogic::CellAtPopupPoint() {
  return items_.Items(CellIndexAt(view_.ScreenToContainer(popupPoint_)));
}

void FlashListLogic::CopyUrl1Click() {
  desktop_.SetClipboardText(CellAtPopupPoint().Url);
}

void FlashListLogic::Openthisflashindefaultplayer1Click() {
  const std::string& url = CellAtPopupPoint().Url;
  // A page can plant any text as a movie address; only web addresses go to the
  // default handler, which would otherwise open local files or run programs.
  if (IsWebUrl(url)) desktop_.OpenUrl(url);
}

void FlashListLogic::OpenthisflashinInternetExplorer1Click() {
  const std::string& url = CellAtPopupPoint().Url;
  // The same rule as for the default handler: the browser gets web addresses only.
  if (IsWebUrl(url) && CanOpenInInternetExplorer())
    desktop_.StartProgram(kInternetExplorerProgram, {url});
}

bool FlashListLogic::CanOpenInInternetExplorer() const {
  return desktop_.ProgramExists(kInternetExplorerProgram);
}

void FlashListLogic::WndProc(std::uint32_t message) {
  // 0 stands for no refresh message; without the first test, a message numbered 0 would reload the
  // tree.
  if (refreshMessage_ != 0 && message == refreshMessage_) view_.ReloadCategoryTree();
}

bool FlashListLogic::AppMessageWantsPopup(std::uint32_t message, const std::string& className) {
  return message == kWmRButtonDown && className == kFlashPlayerClassName;
}

bool IsWebUrl(const std::string& url) {
  auto startsWith = [&url](const std::string& prefix) {
    return base::StartsWithIgnoringAsciiCase(url, prefix);
  };
  return startsWith("http://") || startsWith("https://");
}

}  // namespace window
