// One cell of the native preview grid: a raised panel whose top 160 pixels host the registered
// player control playing the movie, or else show the movie's preview (its file name and what its
// header tells; no movie code is run), above the movie's check box. User-interface thread only.
#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "window/FlashItems.h"
#include "window/PreviewGrid.h"
#include "window/win32/Win32PlayerHost.h"
#include "window/win32/Win32Ui.h"

namespace window::win32 {

inline constexpr const wchar_t* kPreviewCellClass = L"TMoviroPreviewCell";

class TPreviewCell : public ICheckBox {
 public:
  // Creates the panel in parent at bounds with the check box captioned caption, and hosts the
  // player for movie when one is registered and starts; otherwise it reads the header of movie: at
  // once for a file: URL of an ordinary file, in the background for an http: or https: URL (the
  // cell shows "…" meanwhile); other movies show no preview.
  TPreviewCell(HWND parent, const TBounds& bounds, const std::string& caption,
               const std::string& movie);
  ~TPreviewCell() override;
  TPreviewCell(const TPreviewCell&) = delete;
  TPreviewCell& operator=(const TPreviewCell&) = delete;

  bool Checked() const override;
  HWND Panel() const { return panel_; }
  HWND CheckBox() const { return box_; }
  // The lines shown under the file name.
  const std::vector<std::string>& PreviewLines() const { return lines_; }
  // The hosted player control's window, null while the cell shows the preview.
  HWND PlayerWindow() const { return player_ ? player_->Window() : nullptr; }
  // Whether the header of a web movie is still being read.
  bool Loading() const { return fetch_.joinable() && !fetched_; }

  LRESULT Procedure(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

 private:
  void Paint(HDC dc) const;

  struct TFetch;
  void StartFetch(const std::string& url);
  void StopFetch();

  HWND panel_ = nullptr;
  std::shared_ptr<TFetch> state_;
  std::thread fetch_;
  bool fetched_ = false;
  HWND box_ = nullptr;
  std::wstring fileName_;
  std::vector<std::string> lines_;
  std::unique_ptr<TPlayerHost> player_;
};

// The local path of a file: URL ("file:///C:/a%20b.swf" gives "C:\a b.swf"); "" for other URLs.
std::string LocalPathOfFileUrl(const std::string& url);

// The caption cut to fit width pixels in font, ending in "…" when it was cut.
std::wstring FitText(HDC dc, const std::wstring& text, int width);

}  // namespace window::win32
