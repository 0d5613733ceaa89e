// The native views' shared pieces.
#include "window/win32/Win32Ui.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "base/Coding.h"

namespace window::win32 {

namespace {

// Converts in two passes, the first only asking for the length. Empty text returns early because
// the system call treats a zero length as an error. The length is passed explicitly, so embedded
// nulls survive and no terminator is counted. A failed conversion gives an empty string.
std::wstring FromCodePage(std::string_view text, UINT codePage) {
  if (text.empty()) return {};
  const int n =
      MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(std::max(n, 0)), L'\0');
  if (n > 0)
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

// The reverse of FromCodePage, with the same two passes and the same empty result on failure. The
// last two arguments must stay null, since the call rejects them for CP_UTF8.
std::string ToCodePage(std::wstring_view wide, UINT codePage) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(std::max(n, 0)), '\0');
  if (n > 0)
    WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n,
                        nullptr, nullptr);
  return text;
}

// Serves both the bevel and the panel class. The style bits choose the drawing, and the first
// match wins: bottom line, lowered frame, etched frame. With none of them set only the class
// background shows.
LRESULT CALLBACK PlainControlProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      RECT rc;
      GetClientRect(window, &rc);
      const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
      if (style & kBevelBottomLine) {
        RECT line = rc;
        // An etched edge is two pixels thick, so the strip is the last two rows of the client
        // area.
        line.top = line.bottom - 2;
        DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
      } else if (style & kBevelLoweredFrame) {
        DrawEdge(dc, &rc, BDR_SUNKENOUTER, BF_RECT);
      } else if (style & kBevelEtchedFrame) {
        DrawEdge(dc, &rc, EDGE_ETCHED, BF_RECT);
      }
      EndPaint(window, &ps);
      return 0;
    }
    case WM_NCHITTEST:
      // Clicks go through to what lies below the frame.
      return HTTRANSPARENT;
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    // The parent's result is returned as well, because the WM_CTLCOLOR messages answer with the
    // brush to paint the control's background.
    case WM_CTLCOLORBTN:
      // A panel hands its controls' messages to the window it sits on.
      return SendMessageW(GetParent(window), msg, wParam, lParam);
    default:
      return DefWindowProcW(window, msg, wParam, lParam);
  }
}

// Picture colours hold red in the high byte, a COLORREF holds it in the low one: 0xC83C28 becomes
// RGB(200, 60, 40), which is 0x00283CC8.
COLORREF Rgb(std::uint32_t colour) {
  return RGB((colour >> 16) & 0xff, (colour >> 8) & 0xff, colour & 0xff);
}

int Round(double v) {
  return static_cast<int>(std::lround(v));
}

// For a rectangle or ellipse, Points[0] is the top left corner and Points[1] the width and height,
// so both must be present; polygons and polylines use the points as they are. A missing pen or
// brush is replaced by the stock null object, otherwise the DC's default black pen or white brush
// would draw.
void PaintShape(HDC dc, const TPictureShape& shape) {
  using TKind = TPictureShape::TKind;
  HPEN pen = nullptr;
  if (shape.HasPen) {
    LOGBRUSH brush{BS_SOLID, Rgb(shape.Pen), 0};
    const DWORD style = PS_GEOMETRIC | PS_SOLID |
                        (shape.RoundPen ? PS_ENDCAP_ROUND | PS_JOIN_ROUND : PS_ENDCAP_FLAT);
    // Thin lines are raised to one pixel: a width of 0.4 rounds to 0 and is drawn as 1.
    pen = ExtCreatePen(style, static_cast<DWORD>(std::max(1, Round(shape.PenWidth))), &brush, 0,
                       nullptr);
  }
  HBRUSH brush = shape.HasBrush ? CreateSolidBrush(Rgb(shape.Brush)) : nullptr;
  HGDIOBJ oldPen = SelectObject(dc, pen ? static_cast<HGDIOBJ>(pen) : GetStockObject(NULL_PEN));
  HGDIOBJ oldBrush =
      SelectObject(dc, brush ? static_cast<HGDIOBJ>(brush) : GetStockObject(NULL_BRUSH));
  std::vector<POINT> points;
  for (const TPicturePoint& p : shape.Points) points.push_back({Round(p.X), Round(p.Y)});
  // GDI leaves out the right and bottom edges: with a one-pixel pen, x 2 and width 10 give a right
  // side of 13, and the outline covers columns 2 to 12.
  const int extra = shape.HasPen ? 1 : 0;  // an outline covers one pixel more
  switch (shape.Kind) {
    case TKind::skRect:
      Rectangle(dc, points[0].x, points[0].y, points[0].x + points[1].x + extra,
                points[0].y + points[1].y + extra);
      break;
    case TKind::skEllipse:
      Ellipse(dc, points[0].x, points[0].y, points[0].x + points[1].x + extra,
              points[0].y + points[1].y + extra);
      break;
    case TKind::skPolygon:
      Polygon(dc, points.data(), static_cast<int>(points.size()));
      break;
    case TKind::skPolyline:
      Polyline(dc, points.data(), static_cast<int>(points.size()));
      break;
  }
  // The old objects go back first, since a pen or brush must not be deleted while selected into a
  // DC.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  if (pen) DeleteObject(pen);
  if (brush) DeleteObject(brush);
}

// Draws the shapes in order, later ones over earlier ones, on a square filled with ground. The
// caller owns the bitmap and must delete it.
HBITMAP PaintPicture(const TPicture& picture, COLORREF ground) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen DC: a fresh memory DC holds a monochrome bitmap, and one compatible with
  // it would lose the colours.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, kTreeImageSize, kTreeImageSize);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT rc{0, 0, kTreeImageSize, kTreeImageSize};
  HBRUSH fill = CreateSolidBrush(ground);
  FillRect(dc, &rc, fill);
  DeleteObject(fill);
  for (const TPictureShape& shape : picture) PaintShape(dc, shape);
  // Deselected before it is handed out, because a bitmap can be selected into only one DC at a
  // time.
  SelectObject(dc, old);
  DeleteDC(dc);
  return bitmap;
}

// The ground that becomes transparent in the image list. A shape drawn in exactly this colour
// would vanish too.
constexpr COLORREF kMaskColour = RGB(255, 0, 255);

}  // namespace

// Goes through UTF-16, as there is no direct conversion. Characters the system's ANSI code page
// lacks are replaced, so FromAnsi need not restore the original text.
std::string ToAnsi(std::string_view utf8) {
  return ToCodePage(FromCodePage(utf8, CP_UTF8), CP_ACP);
}

std::string FromAnsi(std::string_view ansi) {
  return ToCodePage(FromCodePage(ansi, CP_ACP), CP_UTF8);
}

HINSTANCE ModuleInstance() {
  // The module these functions are linked into (the DLL when they are in one).
  HMODULE module = nullptr;
  // Looks the module up by the address of this very function. The reference count is left alone,
  // so nothing has to be freed and the module can still be unloaded.
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&ModuleInstance), &module);
  return module;
}

void InitCommonControlsOnce() {
  // The initialiser of a static local runs on the first call only; later calls do nothing.
  static const bool done = [] {
    INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX),
                              ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    return InitCommonControlsEx(&init) != FALSE;
  }();
  (void)done;
}

// One shared handle, created on first use; callers must not delete it. The negative height asks
// for a character height of 12 rather than a cell height.
HFONT WindowFont() {
  static HFONT font =
      CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"宋体");
  return font;
}

namespace {

// Whether font has a glyph for every character of text (a font without the Chinese texts'
// characters would show boxes, as a message font without linked fonts does).
bool HasGlyphs(HFONT font, const std::wstring& text) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  std::vector<WORD> glyphs(text.size());
  // The flag makes missing characters come back as 0xffff; without it they would get the font's
  // default glyph and look present.
  const DWORD got = GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                                     GGI_MARK_NONEXISTING_GLYPHS);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // A failed query counts as missing glyphs, so MessageFont then takes its substitute.
  if (got == GDI_ERROR) return false;
  for (WORD glyph : glyphs)
    if (glyph == 0xffff) return false;
  return true;
}

}  // namespace

HFONT MessageFont() {
  // The choice is made once and kept, so a later change of the system's message font is not picked
  // up. The handle is shared like WindowFont's.
  static HFONT font = [] {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    HFONT message = CreateFontIndirectW(&metrics.lfMessageFont);
    if (HasGlyphs(message, L"数据库登录密码信息")) return message;
    // The message font's size in the window font's face, which has them.
    DeleteObject(message);
    // Copies height, weight and the rest; only the character set and the face change.
    LOGFONTW substitute = metrics.lfMessageFont;
    substitute.lfCharSet = GB2312_CHARSET;
    wcscpy_s(substitute.lfFaceName, LF_FACESIZE, L"宋体");
    return CreateFontIndirectW(&substitute);
  }();
  return font;
}

std::string GetText(HWND window) {
  const int n = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
  const int got = GetWindowTextW(window, text.data(), n + 1);
  // The length asked for beforehand may be larger than the text really copied, so the string is
  // cut to the copied count. This also drops the terminator's place.
  text.resize(static_cast<std::size_t>(std::max(got, 0)));
  return Narrow(text);
}

void SetText(HWND window, std::string_view text) {
  SetWindowTextW(window, Widen(text).c_str());
}

SIZE TextExtent(HWND window, std::string_view text) {
  const std::wstring wide = Widen(text);
  HDC dc = GetDC(window);
  // The DC does not come with the font the control was given by WM_SETFONT, so it is selected
  // here; otherwise the measure would be for another font.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
  SIZE size{0, 0};
  GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return size;
}

// Returns a valid window or throws, so callers need no null check. param reaches the window
// procedure through the creation data. A null font means WindowFont.
HWND CreateChild(HWND parent, const wchar_t* className, std::string_view text, DWORD style,
                 int left, int top, int width, int height, int id, DWORD exStyle, HFONT font,
                 void* param) {
  HWND child = CreateWindowExW(
      exStyle, className, Widen(text).c_str(), WS_CHILD | style, left, top, width, height, parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ModuleInstance(), param);
  if (child == nullptr)
    throw std::runtime_error("cannot create a control: " +
                             platform::win32::ErrorText(GetLastError()));
  SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font : WindowFont()), FALSE);
  return child;
}

// Does what a user's click would do, and returns after the click has been handled. A null or
// disabled button is ignored.
void Click(HWND button) {
  if (button != nullptr && IsWindowEnabled(button)) SendMessageW(button, BM_CLICK, 0, 0);
}

bool Checked(HWND box) {
  // The third, indeterminate state counts as not checked.
  return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetChecked(HWND box, bool checked) {
  SendMessageW(box, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

namespace {

// The classes registered from this module, so that they can go before it is unloaded (the
// system keeps a module's classes after the module has gone).
std::vector<std::wstring>& RegisteredClasses() {
  static std::vector<std::wstring> names;
  return names;
}

}  // namespace

void RegisterWindowClass(const wchar_t* name, WNDPROC procedure, HBRUSH background, HICON icon,
                         UINT style) {
  auto& names = RegisteredClasses();
  // A name already in the list is left as it is, so the first registration's procedure, brush and
  // icon stay in force. Callers may therefore register before each window they create.
  if (std::find(names.begin(), names.end(), name) != names.end()) return;
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof cls;
  cls.style = style;
  cls.lpfnWndProc = procedure;
  cls.hInstance = ModuleInstance();
  cls.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  cls.hbrBackground = background;
  cls.hIcon = icon;
  cls.lpszClassName = name;
  // A class that already exists is accepted and listed too, so UnregisterWindowClasses also tries
  // to remove it.
  if (!RegisterClassExW(&cls) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    throw std::runtime_error("cannot register a window class: " +
                             platform::win32::ErrorText(GetLastError()));
  names.push_back(name);
}

// Call it after the windows of these classes are destroyed, as the system refuses to unregister a
// class still in use. Clearing the list lets the classes be registered again.
void UnregisterWindowClasses() {
  for (const std::wstring& name : RegisteredClasses())
    UnregisterClassW(name.c_str(), ModuleInstance());
  RegisteredClasses().clear();
}

void RegisterPlainControls() {
  // A system colour used as a class brush is passed as its index plus one, so that index 0 differs
  // from no brush.
  RegisterWindowClass(kBevelClass, &PlainControlProc, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1),
                      nullptr, 0);
  RegisterWindowClass(kPanelClass, &PlainControlProc, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1),
                      nullptr, 0);
}

SIZE OuterSize(int width, int height, DWORD style, DWORD exStyle, bool menu) {
  RECT rc{0, 0, width, height};
  AdjustWindowRectEx(&rc, style, menu ? TRUE : FALSE, exStyle);
  // The adjusted rectangle starts at negative coordinates, so the size is a difference: with
  // 8-pixel side borders a width of 400 runs from -8 to 408, giving 416.
  return {rc.right - rc.left, rc.bottom - rc.top};
}

POINT CentredOnWorkArea(SIZE size) {
  // The full primary screen stands in if the work area cannot be read. In a work area of 1920 by
  // 1040 at the origin, a 400 by 300 window lands at (760, 370).
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return {work.left + (work.right - work.left - size.cx) / 2,
          work.top + (work.bottom - work.top - size.cy) / 2};
}

// Runs until a handler sets done, the window is destroyed or the loop gets WM_QUIT. done is a
// reference that handlers change while messages are dispatched; it is read between messages, so a
// change made elsewhere is noticed only after the next message.
void RunModalLoop(HWND window, HWND owner, const bool& done,
                  const std::function<bool(MSG&)>& filter) {
  // An owner that was already disabled, for instance by an outer modal loop, is not enabled at the
  // end.
  const bool ownerWasEnabled = owner != nullptr && IsWindowEnabled(owner);
  if (ownerWasEnabled) EnableWindow(owner, FALSE);
  MSG msg;
  while (!done && IsWindow(window)) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      // WM_QUIT belongs to the loop outside this one.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (got < 0) break;
    // The filter sees each message first; returning true swallows it before dialog keys are
    // handled.
    if (filter && filter(msg)) continue;
    // This handles Tab, Enter, Escape and the like, and dispatches the message itself, so a true
    // result must not be dispatched again.
    if (IsDialogMessageW(window, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (ownerWasEnabled) {
    EnableWindow(owner, TRUE);
    // While disabled the owner could not be activated, so it is brought back explicitly after
    // being enabled.
    SetActiveWindow(owner);
  }
}

// Handles what is queued and returns without waiting.
void PumpMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // The quit message was removed by the peek, so it is posted again for the outer loop.
      // Returning at once matters: the next peek would fetch it again without end.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Images are added in the order of TreeImagePictures, so a picture's position there is its image
// index. The caller destroys the list.
HIMAGELIST MakeTreeImageList() {
  const std::vector<TPicture> pictures = TreeImagePictures();
  HIMAGELIST list = ImageList_Create(kTreeImageSize, kTreeImageSize, ILC_COLOR24 | ILC_MASK,
                                     static_cast<int>(pictures.size()), 0);
  for (const TPicture& picture : pictures) {
    HBITMAP bitmap = PaintPicture(picture, kMaskColour);
    ImageList_AddMasked(list, bitmap, kMaskColour);
    // The list keeps its own copy of the pixels.
    DeleteObject(bitmap);
  }
  return list;
}

HBITMAP MakePictureBitmap(int index, COLORREF ground) {
  const std::vector<TPicture> pictures = TreeImagePictures();
  // An index out of range throws; a negative one turns into a huge unsigned value and throws as
  // well.
  return PaintPicture(pictures.at(static_cast<std::size_t>(index)), ground);
}

HICON MakeTreeIcon(int index) {
  HIMAGELIST list = MakeTreeImageList();
  // The icon is independent of the list, which can go at once. The caller destroys the icon.
  HICON icon = ImageList_GetIcon(list, index, ILD_NORMAL);
  ImageList_Destroy(list);
  return icon;
}

bool SaveClientAreaBmp(HWND window, const std::string& path) {
  RECT rc;
  if (!GetClientRect(window, &rc)) return false;
  const int width = rc.right - rc.left;
  const int height = rc.bottom - rc.top;
  if (width <= 0 || height <= 0) return false;
  HDC source = GetDC(window);
  HDC dc = CreateCompatibleDC(source);
  HBITMAP bitmap = CreateCompatibleBitmap(source, width, height);
  HGDIOBJ old = SelectObject(dc, bitmap);
  // What the screen shows; a window that is not on screen paints itself into the copy.
  if (!IsWindowVisible(window) || !BitBlt(dc, 0, 0, width, height, source, 0, 0, SRCCOPY))
    PrintWindow(window, dc, PW_CLIENTONLY);
  // GetDIBits requires that the bitmap is not selected into a DC.
  SelectObject(dc, old);
  // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes, (15 + 3) & ~3
  // gives 16.
  const int stride = (width * 3 + 3) & ~3;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride) * height);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom-up, as a BMP file holds it
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  const int lines =
      GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(window, source);
  // An incomplete read ends here, before the file is created, so an existing one stays untouched.
  if (lines != height) return false;

  // The file: a 14-byte file header, the 40-byte information header, the pixel rows.
  constexpr std::uint32_t kHeaders = 14 + 40;
  // The remaining bytes start as zero, and the fields not set below rely on that, such as the
  // compression at offset 30, where 0 is BI_RGB.
  std::uint8_t head[kHeaders] = {'B', 'M'};
  // The total file size: a 5 by 4 picture has 4 rows of 16 bytes, so 54 + 64 = 118.
  base::EncodeFixed32(head + 2, static_cast<std::uint32_t>(kHeaders + pixels.size()));
  base::EncodeFixed32(head + 10, kHeaders);
  base::EncodeFixed32(head + 14, 40);
  base::EncodeFixed32(head + 18, static_cast<std::uint32_t>(width));
  base::EncodeFixed32(head + 22, static_cast<std::uint32_t>(height));
  base::EncodeFixed16(head + 26, 1);   // planes
  base::EncodeFixed16(head + 28, 24);  // bits per pixel
  base::EncodeFixed32(head + 34, static_cast<std::uint32_t>(pixels.size()));
  std::ofstream out(std::filesystem::path(Widen(path)), std::ios::binary);
  out.write(reinterpret_cast<const char*>(head), sizeof head);
  out.write(reinterpret_cast<const char*>(pixels.data()),
            static_cast<std::streamsize>(pixels.size()));
  // A failed open leaves the stream in a failed state and the writes do nothing, so one test at
  // the end covers both.
  return static_cast<bool>(out);
}

}  // namespace window::win32
