// The native preview cell.
#include "window/win32/Win32PreviewCell.h"

#include <wininet.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "base/Text.h"
#include "window/FlashListLogic.h"
#include "window/Messages.h"
#include "window/SwfHeader.h"

namespace window::win32 {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Posted to the cell once the background read has its lines.
constexpr UINT kFetchedMessage = WM_APP + 3;
constexpr DWORD kNetworkTimeoutMs = 10000;

// Feeds a header reader from read(buffer, size) -> bytes (0 at the end) and gives the lines.
template <typename Read>
std::vector<std::string> ReadHeaderLines(Read read) {
  SwfHeaderReader reader;
  char buffer[4096];
  std::size_t total = 0;
  while (reader.State() == SwfHeaderReader::TState::stNeedMore &&
         total < SwfHeaderReader::kMaxInput) {
    const std::size_t got = read(buffer, sizeof buffer);
    if (got == 0) break;
    total += got;
    reader.Feed(buffer, got);
  }
  if (reader.State() == SwfHeaderReader::TState::stNeedMore) reader.Finish();
  if (reader.State() != SwfHeaderReader::TState::stDone) return {std::string(kNoPreview)};
  return SwfPreviewLines(reader.Header());
}

// The header lines of a local movie file, or the no-preview line.
std::vector<std::string> ReadPreview(const std::string& movie) {
  const std::string local = LocalPathOfFileUrl(movie);
  std::error_code error;
  const std::filesystem::path path(Widen(local));
  // Only ordinary files: a device or pipe would stall the window.
  if (local.empty() || !std::filesystem::is_regular_file(path, error))
    return {std::string(kNoPreview)};
  std::ifstream in(path, std::ios::binary);
  return ReadHeaderLines([&in](char* buffer, std::size_t size) -> std::size_t {
    if (!in) return 0;
    in.read(buffer, static_cast<std::streamsize>(size));
    return static_cast<std::size_t>(in.gcount());
  });
}

// The player's area: aligned to the top inside the panel's one-pixel border.
RECT PlayerRect(int panelWidth) {
  return {1, 1, panelWidth - 1, 1 + kPlayerHeight};
}

void RegisterCellClass() {
  RegisterWindowClass(kPreviewCellClass, &MemberProc<TPreviewCell, &TPreviewCell::Procedure>,
                      reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr, 0);
}

}  // namespace

std::string LocalPathOfFileUrl(const std::string& url) {
  if (!base::StartsWithIgnoringAsciiCase(url, "file:")) return "";
  std::string rest = url.substr(5);
  if (rest.rfind("///", 0) == 0)
    rest = rest.substr(3);
  else if (rest.rfind("//", 0) == 0)
    rest = "\\\\" + rest.substr(2);  // a share: file://host/share/...
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    if (c == '%' && i + 2 < rest.size() && HexValue(rest[i + 1]) >= 0 &&
        HexValue(rest[i + 2]) >= 0) {
      path += static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2]));
      i += 2;
    } else {
      path += c == '/' ? '\\' : c;
    }
  }
  return path;
}

std::wstring FitText(HDC dc, const std::wstring& text, int width) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  if (size.cx <= width) return text;
  std::wstring cut = text;
  while (!cut.empty()) {
    cut.pop_back();
    const std::wstring candidate = cut + L"\u2026";
    GetTextExtentPoint32W(dc, candidate.c_str(), static_cast<int>(candidate.size()), &size);
    if (size.cx <= width) return candidate;
  }
  return L"\u2026";
}

TPreviewCell::TPreviewCell(HWND parent, const TBounds& bounds, const std::string& caption,
                           const std::string& movie) {
  RegisterCellClass();
  const std::size_t slash = movie.find_last_of('/');
  fileName_ = Widen(slash == std::string::npos ? movie : movie.substr(slash + 1));
  // The panel clips its children so that the player paints over nothing of the cell's own.
  panel_ =
      CreateChild(parent, kPreviewCellClass, "", WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                  bounds.Left, bounds.Top, bounds.Width, bounds.Height, 0, 0, nullptr, this);
  player_ = TPlayerHost::Create(panel_, PlayerRect(bounds.Width), movie);
  const bool web = !player_ && IsWebUrl(movie);
  if (!player_)
    lines_ = web ? std::vector<std::string>{std::string(kPreviewLoading)} : ReadPreview(movie);
  box_ = CreateChild(panel_, L"BUTTON", "", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                     kCheckBoxBounds.Left, kCheckBoxBounds.Top, kCheckBoxBounds.Width,
                     kCheckBoxBounds.Height);
  // The whole caption when it fits, else as much as fits and "…" (the box has no tool tip
  // of its own; the cell's hint names the movie).
  HDC dc = GetDC(box_);
  HGDIOBJ old = SelectObject(dc, WindowFont());
  const int room = kCheckBoxBounds.Width - GetSystemMetrics(SM_CXMENUCHECK) - 6;
  SetWindowTextW(box_, FitText(dc, Widen(caption), room).c_str());
  SelectObject(dc, old);
  ReleaseDC(box_, dc);
  if (web) StartFetch(movie);
}

// What the background read and the cell share: the open request (closed to stop the read)
// and the lines once read.
struct TPreviewCell::TFetch {
  std::mutex Lock;
  HINTERNET Session = nullptr;
  bool Stopped = false;
  std::vector<std::string> Lines;
};

void TPreviewCell::StartFetch(const std::string& url) {
  state_ = std::make_shared<TFetch>();
  HINTERNET session =
      InternetOpenW(L"moviromenu", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  if (session == nullptr) {
    lines_ = {std::string(kNoPreview)};
    return;
  }
  DWORD timeout = kNetworkTimeoutMs;
  for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT,
                       INTERNET_OPTION_SEND_TIMEOUT})
    InternetSetOptionW(session, option, &timeout, sizeof timeout);
  state_->Session = session;
  fetch_ = std::thread([state = state_, url = Widen(url), panel = panel_] {
    std::vector<std::string> lines{std::string(kNoPreview)};
    HINTERNET request =
        InternetOpenUrlW(state->Session, url.c_str(), nullptr, 0,
                         INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_AUTH, 0);
    if (request != nullptr) {
      lines = ReadHeaderLines([request](char* buffer, std::size_t size) -> std::size_t {
        DWORD got = 0;
        if (!InternetReadFile(request, buffer, static_cast<DWORD>(size), &got)) return 0;
        return got;
      });
      InternetCloseHandle(request);
    }
    std::lock_guard<std::mutex> guard(state->Lock);
    if (state->Stopped) return;
    state->Lines = std::move(lines);
    PostMessageW(panel, kFetchedMessage, 0, 0);
  });
}

void TPreviewCell::StopFetch() {
  if (!state_) return;
  {
    std::lock_guard<std::mutex> guard(state_->Lock);
    state_->Stopped = true;
  }
  // Closing the session ends a read in progress.
  if (state_->Session) InternetCloseHandle(state_->Session);
  if (fetch_.joinable()) fetch_.join();
  state_->Session = nullptr;
  state_.reset();
}

TPreviewCell::~TPreviewCell() {
  StopFetch();
  // The control goes while the panel it lives in is still there.
  player_.reset();
  if (IsWindow(panel_)) {
    SetWindowLongPtrW(panel_, GWLP_USERDATA, 0);
    DestroyWindow(panel_);
  }
}

bool TPreviewCell::Checked() const {
  return win32::Checked(box_);
}

LRESULT TPreviewCell::Procedure(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kFetchedMessage && state_) {
    {
      std::lock_guard<std::mutex> guard(state_->Lock);
      lines_ = state_->Lines;
    }
    fetched_ = true;
    InvalidateRect(window, nullptr, TRUE);
    return 0;
  }
  if (msg == WM_DESTROY) player_.reset();
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    Paint(dc);
    EndPaint(window, &ps);
    return 0;
  }
  return DefWindowProcW(window, msg, wParam, lParam);
}

void TPreviewCell::Paint(HDC dc) const {
  RECT rc;
  GetClientRect(panel_, &rc);
  DrawEdge(dc, &rc, BDR_RAISEDINNER, BF_RECT);
  // A hosted player paints its own area.
  if (player_) return;
  RECT player = PlayerRect(rc.right);
  HBRUSH ground = CreateSolidBrush(RGB(0x20, 0x24, 0x2c));
  FillRect(dc, &player, ground);
  DeleteObject(ground);
  // A play mark above the texts, so the cell reads as a movie.
  const int cx = (player.left + player.right) / 2;
  const int cy = 44;
  HBRUSH red = CreateSolidBrush(RGB(0xc8, 0x3c, 0x28));
  HGDIOBJ oldBrush = SelectObject(dc, red);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  Ellipse(dc, cx - 22, cy - 22, cx + 23, cy + 23);
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  POINT mark[3] = {{cx - 7, cy - 11}, {cx - 7, cy + 11}, {cx + 12, cy}};
  Polygon(dc, mark, 3);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(red);

  SetBkMode(dc, TRANSPARENT);
  LOGFONTW bold{};
  GetObjectW(WindowFont(), sizeof bold, &bold);
  bold.lfWeight = FW_BOLD;
  HFONT boldFont = CreateFontIndirectW(&bold);
  HGDIOBJ oldFont = SelectObject(dc, boldFont);
  SetTextColor(dc, RGB(0xff, 0xff, 0xff));
  RECT name{player.left + 6, 74, player.right - 6, 90};
  std::wstring shown = FitText(dc, fileName_, name.right - name.left);
  DrawTextW(dc, shown.c_str(), -1, &name, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, WindowFont());
  SetTextColor(dc, RGB(0xc0, 0xc8, 0xd4));
  int y = name.bottom + 6;
  for (const std::string& line : lines_) {
    RECT r{player.left + 6, y, player.right - 6, y + 14};
    const std::wstring wide = Widen(line);
    DrawTextW(dc, wide.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    y += 16;
  }
  SelectObject(dc, oldFont);
  DeleteObject(boldFont);
}

}  // namespace window::win32
