// The test page server: a real in-process COM server that offers a parsed page (a page model
// file, tools/page-model) as the browser offers its document: IHTMLDocument2 with its element
// collection and location, IHTMLElement, IHTMLObjectElement and the Flash player's movie, in
// the slot order of the system's own headers, and the same members late-bound through
// IDispatch for scripts. The creatable class "MoviroTest.Page" loads a page,
// Load(path of a page model file), which returns the document, and lets a script drive the
// module's window (DriveWindow, through the module's window script).
//
// The interfaces are filled in as the system's C tables of functions (CINTERFACE), so that
// every slot sits where the headers put it; the slots nobody calls answer E_NOTIMPL.
#define CINTERFACE
#define COBJMACROS
#define CONST_VTABLE

#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "PageModel.h"
#include "automation/WindowScript.h"
#include "platform/FileSystem.h"
#include "platform/ModuleLoader.h"
#include "platform/Registry.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32Services.h"

namespace {
// The system's headers spell the root key's name as a macro; it gets a name here first.
constexpr platform::RootKey kClassesRoot = platform::RootKey::HKEY_CLASSES_ROOT;
}  // namespace

// The system's headers come after the platform's: they spell some of its names as macros.
#include "platform/win32/Win32Api.h"

#include <mshtml.h>
#include <oaidl.h>
#include <ole2.h>

namespace {

using platform::win32::Narrow;
using platform::win32::Widen;

// {8FE96B38-919A-46D3-A8B8-AC893B3F61CC}
constexpr CLSID kPageClassId = {
    0x8fe96b38, 0x919a, 0x46d3, {0xa8, 0xb8, 0xac, 0x89, 0x3b, 0x3f, 0x61, 0xcc}};
constexpr char kPageClassIdText[] = "{8FE96B38-919A-46D3-A8B8-AC893B3F61CC}";
constexpr char kProgId[] = "MoviroTest.Page";
constexpr char kClassName[] = "moviro test page";

// The Flash player control's interface: IDispatch, then its properties in the control's own
// order; Movie is read through the 15th of them.
constexpr IID kShockwaveFlashIid = {
    0xd27cdb6c, 0xae6d, 0x11cf, {0x96, 0xb8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
constexpr DISPID kMovieDispId = 0x66;
struct ShockwaveFlash;
struct ShockwaveFlashVtbl {
  IDispatchVtbl Dispatch;
  void* PropertiesBeforeMovie[14];  // ReadyState, TotalFrames, Playing .. Loop (get and put)
  HRESULT(STDMETHODCALLTYPE* get_Movie)(ShockwaveFlash* self, BSTR* movie);
  void* put_Movie;
};
struct ShockwaveFlash {
  const ShockwaveFlashVtbl* lpVtbl;
};

std::atomic<long> liveObjects{0};
std::atomic<long> serverLocks{0};

BSTR MakeBstr(std::string_view utf8) {
  const std::wstring wide = Widen(utf8);
  return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

std::string ToUpperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// One object of the page. Its interfaces are faces: each a table pointer and a way back here.
class Node {
 public:
  struct Face {
    const void* Table;
    Node* Owner;
  };

  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  ULONG AddRef() { return ++refs_; }
  ULONG Release() {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT Query(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch))
      *out = &primary_;
    else
      *out = FaceFor(iid);
    if (*out == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }

  // The primary interface (also IUnknown and IDispatch). A new node holds one reference,
  // which goes with this pointer to whoever made the node.
  template <class Interface>
  Interface* As() {
    return reinterpret_cast<Interface*>(&primary_);
  }

  // Late binding: the number of a member name (DISPID_UNKNOWN when there is none) and the
  // member's call.
  virtual DISPID IdOf(std::wstring_view name) const = 0;
  virtual HRESULT Call(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                       EXCEPINFO* error) = 0;

 protected:
  explicit Node(const void* table) : primary_{table, this} { ++liveObjects; }
  virtual ~Node() { --liveObjects; }

  // The face for an interface other than IUnknown and IDispatch, or null.
  virtual void* FaceFor(REFIID) { return nullptr; }
  Face* Primary() { return &primary_; }

 private:
  Face primary_;
  std::atomic<ULONG> refs_{1};
};

Node* OwnerOf(void* face) {
  return static_cast<Node::Face*>(face)->Owner;
}

bool IsGet(WORD flags) {
  return (flags & DISPATCH_PROPERTYGET) != 0;
}

HRESULT NotImplemented() {
  return E_NOTIMPL;
}

// A table of the interface's functions with every slot answering E_NOTIMPL, then IUnknown and
// IDispatch of the node filled in.
template <class Interface, class Table>
Table MakeTable() {
  Table table;
  using Slot = HRESULT (*)();
  const Slot stub = &NotImplemented;
  static_assert(sizeof(Table) % sizeof(Slot) == 0);
  auto* bytes = reinterpret_cast<unsigned char*>(&table);
  for (size_t i = 0; i < sizeof(Table) / sizeof(Slot); ++i)
    std::memcpy(bytes + i * sizeof(Slot), &stub, sizeof(Slot));
  table.QueryInterface = [](Interface* self, REFIID iid, void** out) -> HRESULT {
    return OwnerOf(self)->Query(iid, out);
  };
  table.AddRef = [](Interface* self) -> ULONG { return OwnerOf(self)->AddRef(); };
  table.Release = [](Interface* self) -> ULONG { return OwnerOf(self)->Release(); };
  table.GetTypeInfoCount = [](Interface*, UINT* count) -> HRESULT {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
  };
  table.GetTypeInfo = [](Interface*, UINT, LCID, ITypeInfo** info) -> HRESULT {
    if (info != nullptr) *info = nullptr;
    return DISP_E_BADINDEX;
  };
  table.GetIDsOfNames = [](Interface* self, REFIID, LPOLESTR* names, UINT count, LCID,
                           DISPID* ids) -> HRESULT {
    if (names == nullptr || ids == nullptr) return E_POINTER;
    HRESULT result = S_OK;
    for (UINT i = 0; i < count; ++i) {
      ids[i] = i == 0 ? OwnerOf(self)->IdOf(names[0]) : DISPID_UNKNOWN;
      if (ids[i] == DISPID_UNKNOWN) result = DISP_E_UNKNOWNNAME;
    }
    return result;
  };
  table.Invoke = [](Interface* self, DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                    VARIANT* result, EXCEPINFO* error, UINT*) -> HRESULT {
    if (result != nullptr) VariantInit(result);
    return OwnerOf(self)->Call(id, flags, params, result, error);
  };
  return table;
}

// A property read that hands back an interface pointer: as the call's result variant.
HRESULT ReturnDispatch(IDispatch* value, VARIANT* result) {
  if (result == nullptr) {
    if (value != nullptr) IDispatch_Release(value);
    return S_OK;
  }
  V_VT(result) = VT_DISPATCH;
  V_DISPATCH(result) = value;
  return S_OK;
}

HRESULT ReturnText(std::string_view text, VARIANT* result) {
  if (result == nullptr) return S_OK;
  V_VT(result) = VT_BSTR;
  V_BSTR(result) = MakeBstr(text);
  return S_OK;
}

// --- the controls an object element may host

class FlashControl final : public Node {
 public:
  explicit FlashControl(std::string movie) : Node(&kTable), movie_(std::move(movie)) {}

  DISPID IdOf(std::wstring_view name) const override {
    return _wcsicmp(std::wstring(name).c_str(), L"Movie") == 0 ? kMovieDispId : DISPID_UNKNOWN;
  }
  HRESULT Call(DISPID id, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*) override {
    if (id != kMovieDispId || !IsGet(flags)) return DISP_E_MEMBERNOTFOUND;
    return ReturnText(movie_, result);
  }

 private:
  static ShockwaveFlashVtbl MakeFlashTable() {
    ShockwaveFlashVtbl table;
    table.Dispatch = MakeTable<IDispatch, IDispatchVtbl>();
    for (void*& slot : table.PropertiesBeforeMovie) slot = nullptr;
    table.put_Movie = nullptr;
    using Slot = HRESULT (*)();
    const Slot stub = &NotImplemented;
    for (void*& slot : table.PropertiesBeforeMovie) std::memcpy(&slot, &stub, sizeof stub);
    std::memcpy(&table.put_Movie, &stub, sizeof stub);
    table.get_Movie = [](ShockwaveFlash* self, BSTR* movie) -> HRESULT {
      if (movie == nullptr) return E_POINTER;
      *movie = MakeBstr(static_cast<FlashControl*>(OwnerOf(self))->movie_);
      return S_OK;
    };
    return table;
  }
  void* FaceFor(REFIID iid) override {
    return IsEqualIID(iid, kShockwaveFlashIid) ? Primary() : nullptr;
  }

  static const ShockwaveFlashVtbl kTable;
  std::string movie_;
};
const ShockwaveFlashVtbl FlashControl::kTable = FlashControl::MakeFlashTable();

// A control that is no Flash player: IDispatch and nothing of its own.
class OtherControl final : public Node {
 public:
  OtherControl() : Node(&kTable) {}
  DISPID IdOf(std::wstring_view) const override { return DISPID_UNKNOWN; }
  HRESULT Call(DISPID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*) override {
    return DISP_E_MEMBERNOTFOUND;
  }

 private:
  static const IDispatchVtbl kTable;
};
const IDispatchVtbl OtherControl::kTable = MakeTable<IDispatch, IDispatchVtbl>();

// --- elements

constexpr DISPID kTagNameId = 1;
constexpr DISPID kObjectId = 2;

class Element final : public Node {
 public:
  explicit Element(const pagemodel::TPageEntry& entry)
      : Node(&kElementTable), entry_(entry), objectFace_{&kObjectTable, this} {}

  DISPID IdOf(std::wstring_view name) const override {
    const std::wstring text(name);
    if (_wcsicmp(text.c_str(), L"tagName") == 0) return kTagNameId;
    if (IsObject() && _wcsicmp(text.c_str(), L"object") == 0) return kObjectId;
    return DISPID_UNKNOWN;
  }
  HRESULT Call(DISPID id, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*) override {
    if (!IsGet(flags)) return DISP_E_MEMBERNOTFOUND;
    if (id == kTagNameId) return ReturnText(ToUpperAscii(entry_.Tag), result);
    if (id == kObjectId && IsObject()) {
      IDispatch* control = Control();
      if (control == nullptr) {
        if (result != nullptr) V_VT(result) = VT_NULL;
        return S_OK;
      }
      return ReturnDispatch(control, result);
    }
    return DISP_E_MEMBERNOTFOUND;
  }

 private:
  bool IsObject() const { return entry_.Kind != pagemodel::TEntryKind::kElement; }

  // A new reference on the hosted control, or null when the element hosts none.
  IDispatch* Control() {
    if (!control_) {
      if (entry_.Kind == pagemodel::TEntryKind::kFlash)
        control_ = (new FlashControl(entry_.Movie))->As<IDispatch>();
      else if (entry_.Kind == pagemodel::TEntryKind::kOtherControl)
        control_ = (new OtherControl)->As<IDispatch>();
      else
        return nullptr;
    }
    IDispatch_AddRef(control_);
    return control_;
  }

  void* FaceFor(REFIID iid) override {
    if (IsEqualIID(iid, IID_IHTMLElement)) return Primary();
    if (IsObject() && IsEqualIID(iid, IID_IHTMLObjectElement)) return &objectFace_;
    return nullptr;
  }

  ~Element() override {
    if (control_) IDispatch_Release(control_);
  }

  static IHTMLElementVtbl MakeElementTable() {
    auto table = MakeTable<IHTMLElement, IHTMLElementVtbl>();
    table.get_tagName = [](IHTMLElement* self, BSTR* tag) -> HRESULT {
      if (tag == nullptr) return E_POINTER;
      *tag = MakeBstr(ToUpperAscii(static_cast<Element*>(OwnerOf(self))->entry_.Tag));
      return S_OK;
    };
    return table;
  }
  static IHTMLObjectElementVtbl MakeObjectTable() {
    auto table = MakeTable<IHTMLObjectElement, IHTMLObjectElementVtbl>();
    table.get_object = [](IHTMLObjectElement* self, IDispatch** control) -> HRESULT {
      if (control == nullptr) return E_POINTER;
      *control = static_cast<Element*>(OwnerOf(self))->Control();
      return S_OK;
    };
    return table;
  }

  static const IHTMLElementVtbl kElementTable;
  static const IHTMLObjectElementVtbl kObjectTable;
  pagemodel::TPageEntry entry_;
  Face objectFace_;
  IDispatch* control_ = nullptr;  // made on first use, kept (the same object every time)
};
const IHTMLElementVtbl Element::kElementTable = Element::MakeElementTable();
const IHTMLObjectElementVtbl Element::kObjectTable = Element::MakeObjectTable();

// --- the element collection

// The integer of an index variant (also one passed by reference); false when it has none.
bool IndexOf(const VARIANT& value, LONG& index) {
  VARIANT number;
  VariantInit(&number);
  if (FAILED(VariantChangeType(&number, const_cast<VARIANT*>(&value), 0, VT_I4))) return false;
  index = V_I4(&number);
  return true;
}

class Collection final : public Node {
 public:
  explicit Collection(const std::vector<pagemodel::TPageEntry>& entries) : Node(&kTable) {
    for (const auto& entry : entries) elements_.push_back((new Element(entry))->As<IDispatch>());
  }

  DISPID IdOf(std::wstring_view name) const override {
    const std::wstring text(name);
    if (_wcsicmp(text.c_str(), L"length") == 0) return kLengthId;
    if (_wcsicmp(text.c_str(), L"item") == 0) return DISPID_VALUE;
    return DISPID_UNKNOWN;
  }
  HRESULT Call(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*) override {
    if (id == kLengthId && IsGet(flags)) {
      if (result != nullptr) {
        V_VT(result) = VT_I4;
        V_I4(result) = static_cast<LONG>(elements_.size());
      }
      return S_OK;
    }
    if (id == DISPID_VALUE && (flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) != 0) {
      if (params == nullptr || params->cArgs < 1) return DISP_E_BADPARAMCOUNT;
      // Arguments arrive last first: rgvarg[cArgs - 1] is the name (here the position).
      IDispatch* element = nullptr;
      const HRESULT hr = Item(params->rgvarg[params->cArgs - 1], &element);
      if (FAILED(hr)) return hr;
      if (element == nullptr) {
        if (result != nullptr) V_VT(result) = VT_NULL;
        return S_OK;
      }
      return ReturnDispatch(element, result);
    }
    return DISP_E_MEMBERNOTFOUND;
  }

 private:
  static constexpr DISPID kLengthId = 1;

  // The element at the position the name gives; none (S_OK, null) for a position outside the
  // collection or a name that is no number: this page has no element names.
  HRESULT Item(const VARIANT& name, IDispatch** out) {
    *out = nullptr;
    LONG index = 0;
    if (!IndexOf(name, index) || index < 0 || static_cast<size_t>(index) >= elements_.size())
      return S_OK;
    *out = elements_[static_cast<size_t>(index)];
    IDispatch_AddRef(*out);
    return S_OK;
  }

  void* FaceFor(REFIID iid) override {
    return IsEqualIID(iid, IID_IHTMLElementCollection) ? Primary() : nullptr;
  }

  ~Collection() override {
    for (IDispatch* element : elements_) IDispatch_Release(element);
  }

  static IHTMLElementCollectionVtbl MakeCollectionTable() {
    auto table = MakeTable<IHTMLElementCollection, IHTMLElementCollectionVtbl>();
    table.get_length = [](IHTMLElementCollection* self, LONG* length) -> HRESULT {
      if (length == nullptr) return E_POINTER;
      *length = static_cast<LONG>(static_cast<Collection*>(OwnerOf(self))->elements_.size());
      return S_OK;
    };
    table.item = [](IHTMLElementCollection* self, VARIANT name, VARIANT,
                    IDispatch** element) -> HRESULT {
      if (element == nullptr) return E_POINTER;
      return static_cast<Collection*>(OwnerOf(self))->Item(name, element);
    };
    return table;
  }

  static const IHTMLElementCollectionVtbl kTable;
  std::vector<IDispatch*> elements_;
};
const IHTMLElementCollectionVtbl Collection::kTable = Collection::MakeCollectionTable();

// --- the location and the document

class Location final : public Node {
 public:
  explicit Location(std::string href) : Node(&kTable), href_(std::move(href)) {}

  DISPID IdOf(std::wstring_view name) const override {
    const std::wstring text(name);
    return _wcsicmp(text.c_str(), L"href") == 0 || _wcsicmp(text.c_str(), L"toString") == 0
               ? DISPID_VALUE
               : DISPID_UNKNOWN;
  }
  HRESULT Call(DISPID id, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*) override {
    if (id != DISPID_VALUE || (flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) == 0)
      return DISP_E_MEMBERNOTFOUND;
    return ReturnText(href_, result);
  }

 private:
  void* FaceFor(REFIID iid) override {
    return IsEqualIID(iid, IID_IHTMLLocation) ? Primary() : nullptr;
  }
  static IHTMLLocationVtbl MakeLocationTable() {
    auto table = MakeTable<IHTMLLocation, IHTMLLocationVtbl>();
    table.get_href = [](IHTMLLocation* self, BSTR* href) -> HRESULT {
      if (href == nullptr) return E_POINTER;
      *href = MakeBstr(static_cast<Location*>(OwnerOf(self))->href_);
      return S_OK;
    };
    table.toString = [](IHTMLLocation* self, BSTR* href) -> HRESULT {
      if (href == nullptr) return E_POINTER;
      *href = MakeBstr(static_cast<Location*>(OwnerOf(self))->href_);
      return S_OK;
    };
    return table;
  }

  static const IHTMLLocationVtbl kTable;
  std::string href_;
};
const IHTMLLocationVtbl Location::kTable = Location::MakeLocationTable();

class Document final : public Node {
 public:
  explicit Document(const pagemodel::TPageModel& model)
      : Node(&kTable),
        all_((new Collection(model.Entries))->As<IHTMLElementCollection>()),
        location_((new Location(model.Location))->As<IHTMLLocation>()),
        url_(model.Location) {}

  DISPID IdOf(std::wstring_view name) const override {
    const std::wstring text(name);
    if (_wcsicmp(text.c_str(), L"all") == 0) return kAllId;
    if (_wcsicmp(text.c_str(), L"location") == 0) return kLocationId;
    if (_wcsicmp(text.c_str(), L"URL") == 0) return kUrlId;
    return DISPID_UNKNOWN;
  }
  HRESULT Call(DISPID id, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*) override {
    if (!IsGet(flags)) return DISP_E_MEMBERNOTFOUND;
    if (id == kAllId) return ReturnDispatch(AddRefed(all_), result);
    if (id == kLocationId) return ReturnDispatch(AddRefed(location_), result);
    if (id == kUrlId) return ReturnText(url_, result);
    return DISP_E_MEMBERNOTFOUND;
  }

 private:
  static constexpr DISPID kAllId = 1;
  static constexpr DISPID kLocationId = 2;
  static constexpr DISPID kUrlId = 3;

  template <class Interface>
  static IDispatch* AddRefed(Interface* face) {
    OwnerOf(face)->AddRef();
    return reinterpret_cast<IDispatch*>(face);
  }

  void* FaceFor(REFIID iid) override {
    return IsEqualIID(iid, IID_IHTMLDocument2) || IsEqualIID(iid, IID_IHTMLDocument) ? Primary()
                                                                                     : nullptr;
  }

  ~Document() override {
    OwnerOf(all_)->Release();
    OwnerOf(location_)->Release();
  }

  static IHTMLDocument2Vtbl MakeDocumentTable() {
    auto table = MakeTable<IHTMLDocument2, IHTMLDocument2Vtbl>();
    table.get_all = [](IHTMLDocument2* self, IHTMLElementCollection** all) -> HRESULT {
      if (all == nullptr) return E_POINTER;
      *all = reinterpret_cast<IHTMLElementCollection*>(
          AddRefed(static_cast<Document*>(OwnerOf(self))->all_));
      return S_OK;
    };
    table.get_location = [](IHTMLDocument2* self, IHTMLLocation** location) -> HRESULT {
      if (location == nullptr) return E_POINTER;
      *location = reinterpret_cast<IHTMLLocation*>(
          AddRefed(static_cast<Document*>(OwnerOf(self))->location_));
      return S_OK;
    };
    table.get_URL = [](IHTMLDocument2* self, BSTR* url) -> HRESULT {
      if (url == nullptr) return E_POINTER;
      *url = MakeBstr(static_cast<Document*>(OwnerOf(self))->url_);
      return S_OK;
    };
    return table;
  }

  static const IHTMLDocument2Vtbl kTable;
  IHTMLElementCollection* all_;
  IHTMLLocation* location_;
  std::string url_;
};
const IHTMLDocument2Vtbl Document::kTable = Document::MakeDocumentTable();

// --- the creatable class

// Fills in the error of a failed late-bound call, for the script's error object.
HRESULT Fail(EXCEPINFO* error, const std::string& message) {
  if (error != nullptr) {
    std::memset(error, 0, sizeof *error);
    error->bstrSource = MakeBstr(kProgId);
    error->bstrDescription = MakeBstr(message);
    error->scode = E_FAIL;
  }
  return DISP_E_EXCEPTION;
}

std::string ReadWholeFile(const std::string& path) {
  auto file = platform::Win32FileSystem().Open(path, platform::FileAccess::kRead,
                                               platform::FileShare::kShared,
                                               platform::FileDisposition::kOpenExisting);
  std::string bytes(static_cast<size_t>(file->Size()), '\0');
  bytes.resize(file->ReadAt(0, bytes.data(), bytes.size()));
  return bytes;
}

// The text of a script argument (also one passed by reference); false when it has none.
bool TextOf(VARIANT& value, std::string& text) {
  VARIANT converted;
  VariantInit(&converted);
  if (FAILED(VariantChangeType(&converted, &value, 0, VT_BSTR))) return false;
  text = Narrow(std::wstring_view(V_BSTR(&converted), SysStringLen(V_BSTR(&converted))));
  VariantClear(&converted);
  return true;
}

// What the module's window showed and what its Saves reported, as the window script and the
// save report hand them over; the last of each.
struct WindowRecord {
  std::string Shown;  // the status text, then each listed movie, one per line
  std::string SaveReport;
};
WindowRecord windowRecord;

void RecordShown(void*, const char* status, const char* const* urls, int count) {
  windowRecord.Shown = status ? status : "";
  for (int i = 0; i < count; ++i) windowRecord.Shown += std::string("\n") + urls[i];
}

void RecordSaveReport(void*, const char* report) {
  windowRecord.SaveReport = report ? report : "";
}

// The module a script drives, loaded once more by path (the system hands out the module the
// script's object creation loaded). It is never released: the module holds this server's
// functions as its window script, and a release at unload would run under the loader lock.
platform::LoadedModule* drivenModule = nullptr;

class PageLoader final : public Node {
 public:
  PageLoader() : Node(&kTable) {}

  DISPID IdOf(std::wstring_view name) const override {
    const std::wstring text(name);
    if (_wcsicmp(text.c_str(), L"Load") == 0) return kLoadId;
    if (_wcsicmp(text.c_str(), L"DriveWindow") == 0) return kDriveWindowId;
    if (_wcsicmp(text.c_str(), L"Shown") == 0) return kShownId;
    if (_wcsicmp(text.c_str(), L"SaveReport") == 0) return kSaveReportId;
    return DISPID_UNKNOWN;
  }
  HRESULT Call(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
               EXCEPINFO* error) override {
    if (id == kShownId && IsGet(flags)) return ReturnText(windowRecord.Shown, result);
    if (id == kSaveReportId && IsGet(flags)) return ReturnText(windowRecord.SaveReport, result);
    if ((flags & DISPATCH_METHOD) == 0) return DISP_E_MEMBERNOTFOUND;
    // Arguments arrive last first; a script variable may arrive by reference (VBScript).
    std::vector<std::string> args(params ? params->cArgs : 0);
    for (size_t i = 0; i < args.size(); ++i)
      if (!TextOf(params->rgvarg[args.size() - 1 - i], args[i])) return DISP_E_TYPEMISMATCH;
    if (id == kLoadId) {
      if (args.size() != 1) return DISP_E_BADPARAMCOUNT;
      try {
        const pagemodel::TPageModel model = pagemodel::ReadPageModel(ReadWholeFile(args[0]));
        return ReturnDispatch((new Document(model))->As<IDispatch>(), result);
      } catch (const std::exception& e) {
        return Fail(error, "cannot load the page \"" + args[0] + "\": " + e.what());
      }
    }
    if (id == kDriveWindowId) {
      if (args.size() != 4) return DISP_E_BADPARAMCOUNT;
      try {
        DriveWindow(args[0], args[1], args[2], args[3] != "0" && args[3] != "False");
        return S_OK;
      } catch (const std::exception& e) {
        return Fail(error, "cannot drive the window of \"" + args[0] + "\": " + e.what());
      }
    }
    return DISP_E_MEMBERNOTFOUND;
  }

 private:
  static constexpr DISPID kLoadId = 1;
  static constexpr DISPID kDriveWindowId = 2;
  static constexpr DISPID kShownId = 3;
  static constexpr DISPID kSaveReportId = 4;

  // DriveWindow(module path, tick, category id, save): the windows of the module's later calls
  // tick the movies ("all" or numbers "1,3"; "" ticks none), select the category and press
  // Save (or Close), with no user; Shown and SaveReport tell what they did.
  static void DriveWindow(const std::string& path, const std::string& tick,
                          const std::string& category, bool save) {
    std::unique_ptr<platform::LoadedModule> loaded = platform::SystemModuleLoader().Load(path);
    delete drivenModule;  // the same module, loaded once more
    drivenModule = loaded.release();
    auto setScript =
        reinterpret_cast<MoviroSetWindowScriptFn>(drivenModule->Symbol(MOVIRO_SET_WINDOW_SCRIPT));
    auto setReport =
        reinterpret_cast<MoviroSetSaveReportFn>(drivenModule->Symbol(MOVIRO_SET_SAVE_REPORT));
    if (!setScript || !setReport) throw std::runtime_error("the module has no window script");
    windowRecord = {};
    const MoviroWindowScript script{tick.empty() ? nullptr : tick.c_str(),
                                    nullptr,
                                    save ? 1 : 0,
                                    &RecordShown,
                                    nullptr,
                                    category.empty() ? nullptr : category.c_str(),
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr};
    setScript(&script);  // copied by the module
    setReport(&RecordSaveReport, nullptr);
  }

  static const IDispatchVtbl kTable;
};
const IDispatchVtbl PageLoader::kTable = MakeTable<IDispatch, IDispatchVtbl>();

// The class object: one per process, outside the object count.
IClassFactoryVtbl MakeFactoryTable() {
  IClassFactoryVtbl table;
  table.QueryInterface = [](IClassFactory* self, REFIID iid, void** out) -> HRESULT {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory)) return E_NOINTERFACE;
    *out = self;
    return S_OK;
  };
  table.AddRef = [](IClassFactory*) -> ULONG { return 2; };
  table.Release = [](IClassFactory*) -> ULONG { return 1; };
  table.CreateInstance = [](IClassFactory*, IUnknown* outer, REFIID iid, void** out) -> HRESULT {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    IDispatch* loader = (new PageLoader)->As<IDispatch>();
    const HRESULT hr = IDispatch_QueryInterface(loader, iid, out);
    IDispatch_Release(loader);
    return hr;
  };
  table.LockServer = [](IClassFactory*, BOOL lock) -> HRESULT {
    serverLocks += lock ? 1 : -1;
    return S_OK;
  };
  return table;
}
const IClassFactoryVtbl kFactoryTable = MakeFactoryTable();
IClassFactory factory{&kFactoryTable};

const std::string kClassKey = std::string("CLSID\\") + kPageClassIdText;

}  // namespace

extern "C" {

HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID classId, REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (!IsEqualCLSID(classId, kPageClassId)) return CLASS_E_CLASSNOTAVAILABLE;
  return IClassFactory_QueryInterface(&factory, iid, out);
}

HRESULT STDAPICALLTYPE DllCanUnloadNow() {
  // Once a module holds this server's functions as its window script, the server stays.
  return liveObjects == 0 && serverLocks == 0 && drivenModule == nullptr ? S_OK : S_FALSE;
}

HRESULT STDAPICALLTYPE DllRegisterServer() {
  try {
    platform::Registry& registry = platform::Win32DefaultRegistry();
    const auto root = kClassesRoot;
    const std::string module = platform::ModulePathOf(reinterpret_cast<void*>(&DllRegisterServer));
    registry.WriteString(root, kClassKey, "", kClassName);
    registry.WriteString(root, kClassKey + "\\InprocServer32", "", module);
    registry.WriteString(root, kClassKey + "\\InprocServer32", "ThreadingModel", "Apartment");
    registry.WriteString(root, kClassKey + "\\ProgID", "", kProgId);
    registry.WriteString(root, kProgId, "", kClassName);
    registry.WriteString(root, std::string(kProgId) + "\\Clsid", "", kPageClassIdText);
    return S_OK;
  } catch (const std::exception&) {
    return SELFREG_E_CLASS;
  }
}

HRESULT STDAPICALLTYPE DllUnregisterServer() {
  try {
    platform::Registry& registry = platform::Win32DefaultRegistry();
    const auto root = kClassesRoot;
    registry.DeleteKey(root, kClassKey);
    registry.DeleteKey(root, kProgId);
    return S_OK;
  } catch (const std::exception&) {
    return SELFREG_E_CLASS;
  }
}

}  // extern "C"
