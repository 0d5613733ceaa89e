// moviromenu.dll as the system's runtime sees it: self-registration, creation by ProgID in an
// apartment, the type information and late-bound calls answered from the built-in type
// library, failures reported through the system's error object, and unregistration removing
// every key it wrote. The registry is the test's Wine prefix; the module's database goes to a
// folder of the test's own, named as the install path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "automation/WindowScript.h"
#include "automation/win32/TestPage.h"
#include "com/Automation.h"
#include "platform/win32/Win32Api.h"

namespace {

constexpr wchar_t kClassKey[] = L"CLSID\\{0448C37C-5AEC-4D81-B0BE-566C6D64EC38}";
constexpr wchar_t kTypeLibKey[] = L"TypeLib\\{5D1B8B7D-BC17-40CF-B64F-57A03BE4A198}";
constexpr wchar_t kInterfaceKey[] = L"Interface\\{2A3D61B3-715E-4782-97FB-C6D074429F1B}";
constexpr GUID kClsid = com::MakeGuid("{0448C37C-5AEC-4D81-B0BE-566C6D64EC38}");
constexpr GUID kIid = com::MakeGuid("{2A3D61B3-715E-4782-97FB-C6D074429F1B}");
constexpr GUID kLibid = com::MakeGuid("{5D1B8B7D-BC17-40CF-B64F-57A03BE4A198}");

// The roots, which the seam leaves without their macros.
HKEY ClassesRoot() {
  return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000));
}
HKEY CurrentUser() {
  return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001));
}

std::wstring ModuleFolder() {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring text(path, n);
  return text.substr(0, text.find_last_of(L"\\/") + 1);
}

bool KeyExists(const std::wstring& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(ClassesRoot(), key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
    return false;
  RegCloseKey(handle);
  return true;
}

std::wstring ReadText(const std::wstring& key, const wchar_t* name) {
  wchar_t buffer[1024];
  DWORD size = sizeof buffer;
  if (RegGetValueW(ClassesRoot(), key.c_str(), name, RRF_RT_REG_SZ, nullptr, buffer, &size) !=
      ERROR_SUCCESS)
    return L"(none)";
  return buffer;
}

// The add-download records the companion window received, byte by byte.
std::vector<std::vector<std::uint8_t>> received;

LRESULT CALLBACK CompanionProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  constexpr UINT kCopyData = 0x004A;
  if (message == kCopyData) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    const auto* bytes = static_cast<const std::uint8_t*>(data->lpData);
    received.emplace_back(bytes, bytes + data->cbData);
    return 1;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The module's companion main window (message-only, as there may be no display), so that
// calls find the companion running and start nothing; it keeps the records it receives.
class CompanionWindow {
 public:
  CompanionWindow() {
    received.clear();
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = CompanionProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"TMoviroMainForm";
    RegisterClassW(&windowClass);
    window_ = CreateWindowExW(0, L"TMoviroMainForm", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              windowClass.hInstance, nullptr);
  }
  ~CompanionWindow() { DestroyWindow(window_); }
  bool Made() const { return window_ != nullptr; }

 private:
  HWND window_ = nullptr;
};

class ComServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The cases register the same class and set the same install path: one at a time, also
    // when the test runner starts them side by side.
    serial_ = CreateMutexW(nullptr, FALSE, L"moviromenu-com-server-test");
    ASSERT_NE(serial_, nullptr);
    WaitForSingleObject(serial_, INFINITE);
    folder_ = std::filesystem::temp_directory_path() /
              ("moviromenu-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder_);
    const std::wstring install = folder_.wstring() + L"\\";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(CurrentUser(), L"SoftWare\\moviro", 0, nullptr, 0, KEY_WRITE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, L"installpath", 0, REG_SZ, reinterpret_cast<const BYTE*>(install.c_str()),
                   static_cast<DWORD>((install.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    module_ = LoadLibraryW((ModuleFolder() + L"moviromenu.dll").c_str());
    ASSERT_NE(module_, nullptr);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
  }
  void TearDown() override {
    CoUninitialize();
    if (module_) FreeLibrary(module_);
    RegDeleteKeyValueW(CurrentUser(), L"SoftWare\\moviro", L"installpath");
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    if (serial_) {
      ReleaseMutex(serial_);
      CloseHandle(serial_);
    }
  }
  HRESULT Call(const char* name) {
    auto entry = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
        reinterpret_cast<void*>(GetProcAddress(module_, name)));
    return entry ? entry() : E_NOTIMPL;
  }

  HANDLE serial_ = nullptr;
  std::filesystem::path folder_;
  HMODULE module_ = nullptr;
};

TEST_F(ComServerTest, RegistersCreatesAnswersAndUnregisters) {
  ASSERT_EQ(Call("DllRegisterServer"), S_OK);
  EXPECT_EQ(ReadText(kClassKey, nullptr), L"oletest Object");
  const std::wstring server = ReadText(std::wstring(kClassKey) + L"\\InprocServer32", nullptr);
  EXPECT_NE(server.find(L"moviromenu.dll"), std::wstring::npos) << server;
  EXPECT_EQ(server.find(L' '), std::wstring::npos) << server;
  EXPECT_EQ(ReadText(std::wstring(kClassKey) + L"\\InprocServer32", L"ThreadingModel"),
            L"Apartment");
  EXPECT_EQ(ReadText(std::wstring(kClassKey) + L"\\ProgID", nullptr), L"mycom.ListFlash");
  EXPECT_EQ(ReadText(L"mycom.ListFlash", nullptr), L"oletest Object");
  EXPECT_EQ(ReadText(L"mycom.ListFlash\\Clsid", nullptr),
            L"{0448C37C-5AEC-4D81-B0BE-566C6D64EC38}");
  EXPECT_EQ(ReadText(std::wstring(kTypeLibKey) + L"\\1.0", nullptr), L"mycom Library");
  EXPECT_TRUE(KeyExists(kInterfaceKey));

  CompanionWindow companion;
  ASSERT_TRUE(companion.Made());
  {
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(L"mycom.ListFlash", &clsid), S_OK);
    EXPECT_TRUE(clsid == kClsid);
    com::ComPtr<IDispatch> object;
    ASSERT_EQ(
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, object.PutVoid()),
        S_OK);
    EXPECT_TRUE(std::filesystem::exists(folder_ / "moviro.dat"));

    // The type information is the library's.
    com::ComPtr<ITypeInfo> info;
    ASSERT_EQ(object->GetTypeInfo(0, 0, info.Put()), S_OK);
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
    EXPECT_TRUE(attributes->guid == kIid);
    EXPECT_EQ(attributes->typekind, TKIND_DISPATCH);
    info->ReleaseTypeAttr(attributes);
    com::ComPtr<ITypeLib> library;
    UINT index = 0;
    ASSERT_EQ(info->GetContainingTypeLib(library.Put(), &index), S_OK);
    TLIBATTR* libraryAttributes = nullptr;
    ASSERT_EQ(library->GetLibAttr(&libraryAttributes), S_OK);
    EXPECT_TRUE(libraryAttributes->guid == kLibid);
    EXPECT_EQ(libraryAttributes->lcid, 1033u);
    EXPECT_EQ(libraryAttributes->wMajorVerNum, 1);
    EXPECT_EQ(libraryAttributes->wMinorVerNum, 0);
    library->ReleaseTLibAttr(libraryAttributes);

    const wchar_t* names[] = {L"dealdoc", L"SCAN", L"scannew"};
    for (DISPID expected = 1; expected <= 3; ++expected) {
      LPOLESTR name = const_cast<LPOLESTR>(names[expected - 1]);
      DISPID id = 0;
      EXPECT_EQ(object->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK) << expected;
      EXPECT_EQ(id, expected);
    }

    // scannew with an array of URLs and no document: the URLs are taken, the missing document
    // ends the call; with a string for the array the conversion does.
    SAFEARRAYBOUND bound{2, 0};
    SAFEARRAY* urls = SafeArrayCreate(VT_VARIANT, 1, &bound);
    for (LONG i = 0; i < 2; ++i) {
      VARIANT url;
      V_VT(&url) = VT_BSTR;
      V_BSTR(&url) = SysAllocString(i == 0 ? L"http://a/1.swf" : L"http://a/2.swf");
      SafeArrayPutElement(urls, &i, &url);
      VariantClear(&url);
    }
    struct Case {
      const char* name;
      VARIANT urls;
      std::wstring description;
      HRESULT scode;
    };
    VARIANT array;
    V_VT(&array) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(&array) = urls;
    VARIANT text;
    V_VT(&text) = VT_BSTR;
    V_BSTR(&text) = SysAllocString(L"http://a/1.swf");
    const Case cases[] = {
        {"array and no document", array, L"", E_NOINTERFACE},
        {"a string for the array", text, L"Variant of type (OleStr) is not an array", E_UNEXPECTED},
    };
    for (const Case& c : cases) {
      VARIANT args[2];
      V_VT(&args[0]) = VT_DISPATCH;  // inDoc, the last parameter, comes first
      V_DISPATCH(&args[0]) = nullptr;
      args[1] = c.urls;
      DISPPARAMS params{args, nullptr, 2, 0};
      EXCEPINFO exception{};
      VARIANT result;
      VariantInit(&result);
      UINT argErr = 0;
      EXPECT_EQ(
          object->Invoke(3, IID_NULL, 0, DISPATCH_METHOD, &params, &result, &exception, &argErr),
          DISP_E_EXCEPTION)
          << c.name;
      EXPECT_EQ(exception.scode, c.scode) << c.name;
      EXPECT_STREQ(exception.bstrSource, L"mycom.ListFlash") << c.name;
      if (!c.description.empty()) {
        EXPECT_STREQ(exception.bstrDescription, c.description.c_str()) << c.name;
      }
      EXPECT_NE(SysStringLen(exception.bstrDescription), 0u) << c.name;
      SysFreeString(exception.bstrSource);
      SysFreeString(exception.bstrDescription);
      SysFreeString(exception.bstrHelpFile);
    }

    // Called straight through the interface, the failure leaves the error object for the
    // caller.
    com::ComPtr<IUnknown> dual;
    ASSERT_EQ(object->QueryInterface(kIid, dual.PutVoid()), S_OK);
    // scannew is the tenth slot of the dual interface: IDispatch's seven, dealdoc, scan.
    using Scannew = HRESULT(STDMETHODCALLTYPE*)(IUnknown * self, VARIANT urls, IDispatch * inDoc);
    const auto scannew = reinterpret_cast<Scannew>((*reinterpret_cast<void***>(dual.Get()))[9]);
    EXPECT_EQ(scannew(dual.Get(), text, nullptr), E_UNEXPECTED);
    IErrorInfo* error = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &error), S_OK);
    BSTR description = nullptr;
    error->GetDescription(&description);
    EXPECT_STREQ(description, L"Variant of type (OleStr) is not an array");
    GUID raisedBy{};
    error->GetGUID(&raisedBy);
    EXPECT_TRUE(raisedBy == kIid);
    SysFreeString(description);
    error->Release();
    VariantClear(&text);
    SafeArrayDestroy(urls);
  }
  EXPECT_EQ(Call("DllCanUnloadNow"), S_OK);

  ASSERT_EQ(Call("DllUnregisterServer"), S_OK);
  for (const std::wstring& key : {std::wstring(kClassKey), std::wstring(L"mycom.ListFlash"),
                                  std::wstring(kTypeLibKey), std::wstring(kInterfaceKey)})
    EXPECT_FALSE(KeyExists(key)) << platform::win32::Narrow(key);
}

// What the window of the last call listed and what its script steps reported.
std::string status;
std::vector<std::string> listed;
std::vector<std::string> reports;
void OnShown(void*, const char* text, const char* const* urls, int count) {
  status = text;
  listed.assign(urls, urls + count);
}
void OnReport(void*, const char* text) {
  reports.emplace_back(text);
}

// The first bytes of a file ("" when it cannot be read).
std::string Head(const std::filesystem::path& path, std::size_t count) {
  std::string bytes(count, '\0');
  FILE* file = _wfopen(path.c_str(), L"rb");
  if (file == nullptr) return "";
  bytes.resize(fread(bytes.data(), 1, count, file));
  fclose(file);
  return bytes;
}

HRESULT InvokeWith(IDispatch* object, DISPID id, std::vector<VARIANT> args, EXCEPINFO& exception) {
  DISPPARAMS params{args.data(), nullptr, static_cast<UINT>(args.size()), 0};
  VARIANT result;
  VariantInit(&result);
  exception = EXCEPINFO{};
  return object->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, &exception, nullptr);
}

// The calls open the native window, which the script drives: it lists the page's movies,
// selects a category of the collection database, takes its picture and presses Save.
TEST_F(ComServerTest, ScanAndScannewListThePagesMoviesAndSaveTheTickedOnes) {
  ASSERT_EQ(Call("DllRegisterServer"), S_OK);
  CompanionWindow companion;
  ASSERT_TRUE(companion.Made());
  MoviroWindowScript script{};
  script.Tick = "all";
  script.Save = 1;
  script.OnShown = OnShown;
  auto setScript = reinterpret_cast<MoviroSetWindowScriptFn>(
      reinterpret_cast<void*>(GetProcAddress(module_, MOVIRO_SET_WINDOW_SCRIPT)));
  ASSERT_NE(setScript, nullptr);
  setScript(&script);
  {
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(L"mycom.ListFlash", &clsid), S_OK);
    com::ComPtr<IDispatch> object;
    ASSERT_EQ(
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, object.PutVoid()),
        S_OK);
    const wchar_t* movies[] = {L"m.swf", L"http://other/x.swf"};
    auto page =
        com::ComPtr<IDispatch>::Attach(CreateTestPage(L"http://host/dir/page.html", movies, 2));
    VARIANT document;
    V_VT(&document) = VT_DISPATCH;
    V_DISPATCH(&document) = page.Get();
    EXCEPINFO exception{};

    ASSERT_EQ(InvokeWith(object.Get(), 2, {document}, exception), S_OK);
    EXPECT_EQ(status, "发现 2 个 Flash。");
    EXPECT_EQ(listed, (std::vector<std::string>{"http://host/dir/m.swf", "http://other/x.swf"}));
    ASSERT_EQ(received.size(), 2u);
    const std::vector<std::uint8_t>& first = received[0];
    ASSERT_EQ(first.size(), 108u);
    EXPECT_EQ(first[1], 21);
    EXPECT_EQ(std::string(first.begin() + 2, first.begin() + 23), "http://host/dir/m.swf");
    EXPECT_EQ(std::vector<std::uint8_t>(first.begin() + 104, first.end()),
              (std::vector<std::uint8_t>{2, 0, 0, 0}));  // the node the window selects at first

    // An array entry that the page also embeds, in other letters, is listed once, as given.
    SAFEARRAYBOUND bound{1, 0};
    SAFEARRAY* urls = SafeArrayCreate(VT_VARIANT, 1, &bound);
    LONG index = 0;
    VARIANT url;
    V_VT(&url) = VT_BSTR;
    V_BSTR(&url) = SysAllocString(L"HTTP://host/dir/M.SWF");
    SafeArrayPutElement(urls, &index, &url);
    VariantClear(&url);
    VARIANT array;
    V_VT(&array) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(&array) = urls;
    received.clear();
    const std::filesystem::path picture = folder_ / "window.bmp";
    const std::string screenshot = picture.string();
    script.Category = "5";
    script.Screenshot = screenshot.c_str();
    script.OnReport = OnReport;
    setScript(&script);
    ASSERT_EQ(InvokeWith(object.Get(), 3, {document, array}, exception), S_OK);
    EXPECT_EQ(listed, (std::vector<std::string>{"HTTP://host/dir/M.SWF", "http://other/x.swf"}));
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(std::vector<std::uint8_t>(received[1].begin() + 104, received[1].end()),
              (std::vector<std::uint8_t>{5, 0, 0, 0}));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].rfind("selected category 5\n", 0), 0u) << reports[0];
    EXPECT_NE(reports[0].find("Game=5"), std::string::npos) << reports[0];
    EXPECT_EQ(Head(picture, 2), "BM");
    // CI keeps the picture, to be looked at.
    if (const char* keep = std::getenv("MOVIRO_WINDOW_PICTURE")) {
      std::error_code failed;
      std::filesystem::copy_file(picture, keep, std::filesystem::copy_options::overwrite_existing,
                                 failed);
      EXPECT_FALSE(failed) << keep << ": " << failed.message();
    }
    SafeArrayDestroy(urls);
  }
  setScript(nullptr);
  EXPECT_EQ(Call("DllCanUnloadNow"), S_OK);
  EXPECT_EQ(Call("DllUnregisterServer"), S_OK);
}

}  // namespace
