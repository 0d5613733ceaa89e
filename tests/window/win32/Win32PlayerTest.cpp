// The player control hosted in the preview cells, with a stand-in control of the test's own
// registered under the player's ProgID for the test's time: the cell hosts it with the item's
// movie, a right-click on it belongs to that item, and closing the window releases it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window/FakeCategories.h"
#include "window/FakeDesktop.h"
#include "window/Messages.h"
#include "window/win32/UnitShowAllSwf.h"
#include "window/win32/Win32PlayerHost.h"

// After the tree's headers, which must come before <windows.h>.
#include <ole2.h>

namespace window::win32 {
namespace {

// {5B0C4A57-1E5D-4C1B-9E57-3A1D0D6B2F10}
constexpr CLSID kFakePlayerClsid = {
    0x5b0c4a57, 0x1e5d, 0x4c1b, {0x9e, 0x57, 0x3a, 0x1d, 0x0d, 0x6b, 0x2f, 0x10}};
// On Windows the per-user classes under this key are merged into HKEY_CLASSES_ROOT, where
// CLSIDFromProgID looks; the fixture deletes the whole key again after each test.
constexpr const wchar_t* kUserProgIdKey = L"Software\\Classes\\ShockwaveFlash.ShockwaveFlash";

// What the stand-ins tell the test.
struct TPlayerLog {
  int Live = 0;   // controls not yet freed
  int Sites = 0;  // client sites a control holds
  // Makes DoVerb fail before it queries the site or creates a window, so the host has only the
  // control and its client site to give back.
  bool FailActivation = false;
  // Values put to the Movie property, in the order Invoke received them.
  std::vector<std::wstring> Movies;
  std::vector<RECT> Rects;
} gLog;

// Default handling only: a right button press opens no menu here, so a menu seen in the tests
// comes from the host's side.
LRESULT CALLBACK PlayerProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, msg, wParam, lParam);
}

// The stand-in player: in-place activation makes a child window of the player's class.
class TFakePlayer final : public IOleObject, public IOleInPlaceObject, public IDispatch {
 public:
  // Counted here and uncounted in Release, so Live returns to 0 only if the host drops every
  // reference it took.
  TFakePlayer() { ++gLog.Live; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    // All three bases derive from IUnknown, so the cast has to name one. IUnknown is always
    // answered through IOleObject, which keeps the object's COM identity the same for each query.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleObject))
      *out = static_cast<IOleObject*>(this);
    else if (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceObject))
      *out = static_cast<IOleInPlaceObject*>(this);
    else if (IsEqualIID(iid, IID_IDispatch))
      *out = static_cast<IDispatch*>(this);
    else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because the member is gone after the delete.
    const ULONG left = --references_;
    if (left == 0) {
      --gLog.Live;
      delete this;
    }
    return left;
  }

  // IOleObject
  HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override {
    // The new site is referenced before the old one is released, so setting the same site again
    // cannot free it in between. Sites then goes up and down by one and ends unchanged; a null
    // site only releases the old one.
    if (site) {
      site->AddRef();
      ++gLog.Sites;
    }
    if (site_) {
      site_->Release();
      --gLog.Sites;
    }
    site_ = site;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** site) override {
    *site = site_;
    if (site_) site_->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Close(DWORD) override { return InPlaceDeactivate(); }
  HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
  // Follows the in-place activation sequence: query the site, ask for permission, announce the
  // activation, fetch the window context, then create the window at the given rectangle. The
  // site's in-place interface stays referenced in inPlace_ until InPlaceDeactivate, which Close
  // also runs.
  HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent,
                                   LPCRECT rect) override {
    if (verb != OLEIVERB_INPLACEACTIVATE || site == nullptr || gLog.FailActivation) return E_FAIL;
    if (FAILED(site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlace_))))
      return E_FAIL;
    // Compared with S_OK rather than tested with FAILED, because a site refuses activation with
    // S_FALSE, which is a success code.
    if (inPlace_->CanInPlaceActivate() != S_OK) return E_FAIL;
    inPlace_->OnInPlaceActivate();
    IOleInPlaceFrame* frame = nullptr;
    IOleInPlaceUIWindow* doc = nullptr;
    RECT position{}, clip{};
    OLEINPLACEFRAMEINFO info{};
    info.cb = sizeof info;
    if (FAILED(inPlace_->GetWindowContext(&frame, &doc, &position, &clip, &info))) return E_FAIL;
    if (frame) frame->Release();
    if (doc) doc->Release();
    gLog.Rects.push_back(*rect);
    WNDCLASSW cls{};
    cls.lpfnWndProc = PlayerProc;
    cls.hInstance = GetModuleHandleW(nullptr);
    cls.lpszClassName = L"MacromediaFlashPlayerActiveX";
    // For the second and later players the class already exists and this call fails; the result is
    // ignored because CreateWindowExW works with the class registered first.
    RegisterClassW(&cls);
    window_ = CreateWindowExW(0, cls.lpszClassName, L"", WS_CHILD | WS_VISIBLE, rect->left,
                              rect->top, rect->right - rect->left, rect->bottom - rect->top, parent,
                              nullptr, cls.hInstance, nullptr);
    if (window_ == nullptr) return E_FAIL;
    // A window inside the control's, of a class of its own, as a control may have.
    cls.lpszClassName = L"TFakePlayerInner";
    RegisterClassW(&cls);
    // Fills the player's whole client area, so a press anywhere on the player reaches this window
    // and not the one the host gets from GetWindow.
    HWND inner = CreateWindowExW(0, cls.lpszClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0,
                                 rect->right - rect->left, rect->bottom - rect->top, window_,
                                 nullptr, cls.hInstance, nullptr);
    return inner ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Update() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE IsUpToDate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* clsid) override {
    *clsid = kFakePlayerClsid;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
  // No OLEMISC bits are set, so the host sees no request for special treatment, such as having its
  // client site set first.
  HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD, DWORD* status) override {
    *status = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

  // IOleInPlaceObject
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
    *window = window_;
    return window_ ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override {
    // Destroying the player's window also destroys the inner child. Both members are cleared
    // afterwards, so a second call, for example Close after InPlaceDeactivate, does nothing.
    if (window_) DestroyWindow(window_);
    window_ = nullptr;
    if (inPlace_) {
      inPlace_->OnInPlaceDeactivate();
      inPlace_->Release();
      inPlace_ = nullptr;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE UIDeactivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT, LPCRECT) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override { return E_NOTIMPL; }

  // IDispatch: the one property Movie.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override {
    // Accepts exactly one name, compared case-sensitively. The id returned for it only has to
    // match the one Invoke checks.
    if (count != 1 || std::wstring(names[0]) != L"Movie") return DISP_E_UNKNOWNNAME;
    ids[0] = 7;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                   VARIANT*, EXCEPINFO*, UINT*) override {
    if (id != 7 || !(flags & DISPATCH_PROPERTYPUT) || params->cArgs != 1 ||
        params->rgvarg[0].vt != VT_BSTR)
      return DISP_E_MEMBERNOTFOUND;
    // Copies the text, since the BSTR belongs to the caller and may be freed after the call.
    gLog.Movies.emplace_back(params->rgvarg[0].bstrVal);
    return S_OK;
  }

 private:
  // Private, so the object can only be destroyed through Release. Dropping the site here brings
  // Sites down even if the host never called SetClientSite with null.
  ~TFakePlayer() { SetClientSite(nullptr); }

  // Starts with the creator's reference, which CreateInstance gives up.
  ULONG references_ = 1;
  IOleClientSite* site_ = nullptr;
  IOleInPlaceSite* inPlace_ = nullptr;
  HWND window_ = nullptr;
};

// A static object that is never deleted: AddRef and Release return fixed numbers, and
// QueryInterface therefore needs no AddRef.
class TFakeFactory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
      *out = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* player = new TFakePlayer;
    // On success the count goes from 1 to 2 and the Release below leaves 1, the caller's. If the
    // interface is unknown, the same Release takes it from 1 to 0 and frees the player, so Live is
    // back where it was.
    const HRESULT hr = player->QueryInterface(iid, out);
    player->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
} gFactory;

// Holds the fake services a form needs and the COM apartment the player lives in. No player is
// registered by default; a test that wants one calls RegisterFakePlayer before Open. Forms are
// locals of the test body, so they are gone before the destructor revokes the class and leaves
// COM.
class Win32PlayerTest : public ::testing::Test {
 protected:
  Win32PlayerTest() {
    services.Desktop = &desktop;
    services.Companion = &companion;
    services.Categories = &categories;
    categories.AddDefaults();
    // The log is global and would otherwise carry counts and the failure switch from one test into
    // the next.
    gLog = {};
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  }
  ~Win32PlayerTest() override {
    if (cookie_) CoRevokeClassObject(cookie_);
    RegDeleteTreeW(HKEY_CURRENT_USER, kUserProgIdKey);
    // Only a key this test wrote is removed from the classes root.
    if (wroteRoot_) RegDeleteTreeW(HKEY_CLASSES_ROOT, kPlayerProgId);
    CoUninitialize();
  }
  // The stand-in becomes the registered player: its class object for this process, its ProgID
  // for this user (and, where the classes root does not show the user's classes, as Wine's does
  // not, in the classes root of the scratch prefix).
  void RegisterFakePlayer() {
    // With the class object registered in this process, COM finds the factory without a CLSID
    // entry or a DLL. REGCLS_MULTIPLEUSE lets the one registration serve a player for every cell.
    ASSERT_EQ(CoRegisterClassObject(kFakePlayerClsid, &gFactory, CLSCTX_INPROC_SERVER,
                                    REGCLS_MULTIPLEUSE, &cookie_),
              S_OK);
    WriteProgId(HKEY_CURRENT_USER, kUserProgIdKey);
    CLSID found{};
    if (FAILED(CLSIDFromProgID(kPlayerProgId, &found))) {
      WriteProgId(HKEY_CLASSES_ROOT, kPlayerProgId);
      wroteRoot_ = true;
    }
    ASSERT_EQ(CLSIDFromProgID(kPlayerProgId, &found), S_OK);
    ASSERT_TRUE(IsEqualCLSID(found, kFakePlayerClsid));
  }
  static void WriteProgId(HKEY root, const std::wstring& path) {
    wchar_t clsid[64] = {};
    StringFromGUID2(kFakePlayerClsid, clsid, 64);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, (path + L"\\CLSID").c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    // The size is in bytes and includes the terminating null: a GUID string has 38 characters, so
    // (38 + 1) * 2 = 78 bytes.
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(clsid),
                   static_cast<DWORD>((wcslen(clsid) + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
  }
  // The cells are built from the URLs, so SetUrls comes first. The services must be filled in by
  // then, which the fixture's constructor does.
  std::unique_ptr<TFormShowAllSwf> Open(const std::vector<std::string>& urls) {
    auto form = std::make_unique<TFormShowAllSwf>(services);
    form->SetUrls(urls);
    form->BuildFlashItems();
    return form;
  }

  test::FakeDesktop desktop;
  test::FakeCompanion companion;
  test::FakeCategories categories;
  TFormShowAllSwfServices services;
  DWORD cookie_ = 0;
  bool wroteRoot_ = false;
};

const std::vector<std::string> kUrls{"http://127.0.0.1:9/a.swf", "http://127.0.0.1:9/b.swf",
                                     "ftp://example.test/c.swf"};

TEST_F(Win32PlayerTest, WithoutARegisteredPlayerTheCellsShowThePreview) {
  auto form = Open(kUrls);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(form->PlayerWindowOf(i), nullptr) << i;
  EXPECT_EQ(form->PreviewLinesOf(2), std::vector<std::string>{std::string(kNoPreview)});
  EXPECT_FALSE(form->IsPlayerWindow(form->CellOf(0)));
}

TEST_F(Win32PlayerTest, TheCellHostsTheRegisteredPlayerWithItsMovieAndReleasesIt) {
  ASSERT_NO_FATAL_FAILURE(RegisterFakePlayer());
  auto form = Open(kUrls);
  form->Show();
  EXPECT_EQ(gLog.Live, 3);
  EXPECT_EQ(gLog.Sites, 3);
  EXPECT_EQ(gLog.Movies,
            (std::vector<std::wstring>{L"http://127.0.0.1:9/a.swf", L"http://127.0.0.1:9/b.swf",
                                       L"ftp://example.test/c.swf"}));
  for (int i = 0; i < 3; ++i) {
    HWND player = form->PlayerWindowOf(i);
    ASSERT_NE(player, nullptr) << i;
    EXPECT_EQ(GetParent(player), form->CellOf(i)) << i;
    // The preview's place: the cell's top, inside its border; no header is read.
    RECT rc;
    GetWindowRect(player, &rc);
    // Converts both corners from screen to the cell's client coordinates; the 2 counts the points
    // in the RECT. The expected 1..159 by 1..161 is a player 158 wide and 160 high.
    MapWindowPoints(nullptr, form->CellOf(i), reinterpret_cast<POINT*>(&rc), 2);
    EXPECT_EQ(rc.left, 1);
    EXPECT_EQ(rc.top, 1);
    EXPECT_EQ(rc.right, 159);
    EXPECT_EQ(rc.bottom, 161);
    EXPECT_TRUE(form->PreviewLinesOf(i).empty());
  }
  EXPECT_FALSE(form->PreviewsLoading());

  // A right-click on the second player is one on a player, and the menu acts on its item.
  HWND second = form->PlayerWindowOf(1);
  EXPECT_TRUE(form->IsPlayerWindow(second));
  // The child counts as the player too, because that is the window a real press lands in.
  EXPECT_TRUE(form->IsPlayerWindow(GetWindow(second, GW_CHILD)));
  EXPECT_FALSE(form->IsPlayerWindow(form->CheckBoxOf(1)));
  POINT p{80, 80};
  ClientToScreen(second, &p);
  // The menu command finds its item by this screen point, so a point inside the second player must
  // copy the second URL.
  form->Logic().SetPopupPoint({p.x, p.y});
  form->Command(TFormShowAllSwf::kCopyUrl1);
  EXPECT_EQ(desktop.Clipboard, std::vector<std::string>{kUrls[1]});

  // The form is destroyed before the counts are read: zero sites and zero live controls then show
  // that the host gave back every reference.
  form.reset();
  EXPECT_FALSE(IsWindow(second));
  EXPECT_EQ(gLog.Sites, 0);
  EXPECT_EQ(gLog.Live, 0);
}

// While the movie menu is up: note it, choose its first command, then close the window.
HWND gMenuForm = nullptr;
// Globals, because a timer callback takes no argument of the test's own.
bool gMenuSeen = false;
void CALLBACK ChooseFirstMenuItem(HWND, UINT, UINT_PTR timer, DWORD) {
  // The timer would repeat every 300 ms. It belongs to no window, so it is killed by the id passed
  // in.
  KillTimer(nullptr, timer);
  // #32768 is the system's window class for popup menus.
  gMenuSeen = FindWindowW(L"#32768", nullptr) != nullptr;
  // Down selects the first entry and Return runs it; each key is sent as a press and a release.
  for (WORD key : {VK_DOWN, VK_RETURN}) {
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
  }
  // Posted, so this callback returns before the form handles it. The test relies on it to end
  // ShowModal even if no menu came up.
  PostMessageW(gMenuForm, WM_CLOSE, 0, 0);
}

TEST_F(Win32PlayerTest, ARightClickOnAHostedPlayerOpensTheMovieMenuForItsItem) {
  ASSERT_NO_FATAL_FAILURE(RegisterFakePlayer());
  auto form = Open(kUrls);
  form->Show();
  // The press lands in the window inside the second player.
  HWND inner = GetWindow(form->PlayerWindowOf(1), GW_CHILD);
  ASSERT_NE(inner, nullptr);
  POINT p{80, 80};
  ClientToScreen(inner, &p);
  // The cursor is put where the message says the press was, so code reading either position finds
  // the second player.
  SetCursorPos(p.x, p.y);
  gMenuForm = form->FormShowAllSwf;
  gMenuSeen = false;
  // Press and timer are both only queued here; they take effect once ShowModal runs its message
  // loop. The 300 ms give the menu time to open before the keys are sent.
  PostMessageW(inner, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(80, 80));
  SetTimer(nullptr, 0, 300, ChooseFirstMenuItem);
  form->ShowModal();
  EXPECT_TRUE(gMenuSeen);
  EXPECT_EQ(desktop.Clipboard, std::vector<std::string>{kUrls[1]});
}

TEST_F(Win32PlayerTest, APlayerThatFailsToStartLeavesThePreviewAndNothingHeld) {
  ASSERT_NO_FATAL_FAILURE(RegisterFakePlayer());
  // Set before Open, since the players are started while the cells are built. The factory still
  // creates controls, so the zero counts below test the host's clean-up after a failed start.
  gLog.FailActivation = true;
  auto form = Open(kUrls);
  EXPECT_EQ(form->PlayerWindowOf(2), nullptr);
  EXPECT_EQ(form->PreviewLinesOf(2), std::vector<std::string>{std::string(kNoPreview)});
  // The failure is not reported to the user; the cell just falls back to its preview text.
  EXPECT_TRUE(desktop.Errors.empty());
  EXPECT_EQ(gLog.Live, 0);
  EXPECT_EQ(gLog.Sites, 0);
}

}  // namespace
}  // namespace window::win32
