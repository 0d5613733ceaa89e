// The test page server through the system's COM: the document it makes of the page model of
// examples/page.html offers, early-bound through the interfaces of the system's headers and
// late-bound through IDispatch, the elements the parser found on Linux, so the scan over it
// lists the same movies as moviromenu-scan does over the page; it registers as a creatable
// ProgID and removes its keys again, and leaks nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PageModel.h"
#include "platform/Collation.h"
#include "platform/ModuleLoader.h"
#include "platform/Registry.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32Services.h"
#include "scan/DocumentModel.h"
#include "scan/FlashUrls.h"
#include "scan/ScanDocument.h"
#include "scan/ScanError.h"

namespace {
// The system's headers spell the root key's name as a macro; it gets a name here first.
constexpr platform::RootKey kClassesRoot = platform::RootKey::HKEY_CLASSES_ROOT;
}  // namespace

#include "platform/win32/Win32Api.h"

#include <mshtml.h>
#include <ole2.h>

// The Flash player control's interface, as far as its Movie property. Outside the unnamed
// namespace: it is implemented in another module, never in this program.
constexpr IID kShockwaveFlashIid = {
    0xd27cdb6c, 0xae6d, 0x11cf, {0x96, 0xb8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// The compiler lays out the virtual table in declaration order, so these methods must keep their
// order, number and signatures even though only get_Movie is called here. IDispatch takes slots 0
// to 6 and the fourteen methods before get_Movie take 7 to 20, which puts get_Movie in slot 21.
// Removing or moving an earlier one would make the call land in a different method of the control.
struct IShockwaveFlash : IDispatch {
  virtual HRESULT STDMETHODCALLTYPE get_ReadyState(LONG*) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_TotalFrames(LONG*) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Playing(VARIANT_BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Playing(VARIANT_BOOL) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Quality(int*) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Quality(int) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ScaleMode(int*) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ScaleMode(int) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AlignMode(int*) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AlignMode(int) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_BackgroundColor(LONG*) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_BackgroundColor(LONG) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Loop(VARIANT_BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Loop(VARIANT_BOOL) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Movie(BSTR*) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Movie(BSTR) = 0;
};

namespace {

// {8FE96B38-919A-46D3-A8B8-AC893B3F61CC}
constexpr CLSID kPageClassId = {
    0x8fe96b38, 0x919a, 0x46d3, {0xa8, 0xb8, 0xac, 0x89, 0x3b, 0x3f, 0x61, 0xcc}};
// The same GUID as kPageClassId in its registry spelling; the two must change together, since the
// registration test looks up the key by this text and compares the class by the binary value.
constexpr char kClassKey[] = "CLSID\\{8FE96B38-919A-46D3-A8B8-AC893B3F61CC}";
constexpr wchar_t kProgId[] = L"MoviroTest.Page";

// A build path as the system names it (the host's /... through drive Z:).
std::string SystemPath(std::string path) {
  // Only an absolute host path gets the drive: "/src/page.model" becomes "Z:\src\page.model",
  // while "C:/dir/a" merely has its slashes turned.
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

std::string ReadFile(const std::string& path) {
  // Binary mode keeps line ends as they are in the file, so comparisons with the text are exact to
  // the byte. A file that cannot be opened reads as an empty text; for the page model,
  // ReadPageModel then refuses it.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// One reference on an interface, released at the end.
template <class Interface>
class Ref {
 public:
  Ref() = default;
  // Takes over a reference the caller already owns, without AddRef. A borrowed pointer needs an
  // AddRef before it is handed in, as LoadPage does.
  explicit Ref(Interface* p) : p_(p) {}
  // No move constructor is declared, so std::move on a Ref also ends up here: the count goes up
  // for the copy and down again when the source is destroyed.
  Ref(const Ref& other) : p_(other.p_) {
    if (p_) p_->AddRef();
  }
  // The argument is already a counted copy; after the swap it holds the old pointer and releases
  // it on return. Assigning a Ref to itself therefore cannot drop the last reference too early.
  Ref& operator=(Ref other) {
    std::swap(p_, other.p_);
    return *this;
  }
  ~Ref() {
    if (p_) p_->Release();
  }
  Interface* operator->() const { return p_; }
  Interface* Get() const { return p_; }
  // For out parameters that deliver an owned reference. The Ref must be empty, because the old
  // pointer would be overwritten without a Release.
  Interface** Put() { return &p_; }
  explicit operator bool() const { return p_ != nullptr; }

  // QueryInterface adds the reference that the returned Ref takes over. An interface the object
  // lacks gives an empty Ref, as does calling this on an empty one, so callers test the result
  // instead of a result code.
  template <class Other>
  Ref<Other> As(const IID& iid) const {
    Ref<Other> other;
    if (p_) p_->QueryInterface(iid, reinterpret_cast<void**>(other.Put()));
    return other;
  }

 private:
  Interface* p_ = nullptr;
};

// Takes ownership of the string and frees it, so it is for strings returned through out
// parameters, not for one a VARIANT still owns. A null BSTR counts as the empty string: its length
// is 0 and freeing it does nothing. The length comes from the BSTR itself, so embedded zeros do
// not cut the text short.
std::string Text(BSTR text) {
  std::string out = platform::win32::Narrow(std::wstring_view(text, SysStringLen(text)));
  SysFreeString(text);
  return out;
}

// Changes A to Z only, independent of the locale. The tests use it to compare tag names without
// regard to the case in which the interfaces report them.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

[[noreturn]] void Raise(HRESULT hr, const char* call) {
  throw scan::EScanError(std::string(call) + " failed", static_cast<int32_t>(hr));
}

// Only negative codes count as failures; a success code other than S_OK, such as S_FALSE, passes.
// The code of a failed call travels on in the EScanError.
void Check(HRESULT hr, const char* call) {
  if (FAILED(hr)) Raise(hr, call);
}

// The scan's document model over the browser's interfaces, early-bound.
class Flash final : public scan::TFlashPlayer {
 public:
  explicit Flash(Ref<IShockwaveFlash> p) : p_(std::move(p)) {}
  std::string Movie() const override {
    BSTR movie = nullptr;
    Check(p_->get_Movie(&movie), "Movie");
    return Text(movie);
  }

 private:
  Ref<IShockwaveFlash> p_;
};

class Control final : public scan::TControl {
 public:
  explicit Control(Ref<IDispatch> p) : p_(std::move(p)) {}
  // Whether a control is a Flash player is decided by asking it for the interface, not by a class
  // id or name. The null result for other controls is what the test maps to kOtherControl.
  std::shared_ptr<const scan::TFlashPlayer> AsFlashPlayer() const override {
    auto flash = p_.As<IShockwaveFlash>(kShockwaveFlashIid);
    return flash ? std::make_shared<Flash>(flash) : nullptr;
  }

 private:
  Ref<IDispatch> p_;
};

class ObjectElement final : public scan::TObjectElement {
 public:
  explicit ObjectElement(Ref<IHTMLObjectElement> p) : p_(std::move(p)) {}
  // A successful call may still deliver no control, which is the case of an object element with
  // nothing loaded in it. That gives null, whereas a failed call throws.
  std::shared_ptr<const scan::TControl> Object() const override {
    Ref<IDispatch> control;
    Check(p_->get_object(control.Put()), "object");
    return control ? std::make_shared<Control>(control) : nullptr;
  }

 private:
  Ref<IHTMLObjectElement> p_;
};

class Element final : public scan::TElement, public scan::TCollectionItem {
 public:
  explicit Element(Ref<IDispatch> p) : p_(std::move(p)) {}
  // The query serves only as a test. The new Element wraps the same IDispatch, so AsObjectElement
  // and TagName can be asked of it again.
  std::shared_ptr<const scan::TElement> AsElement() const override {
    auto element = p_.As<IHTMLElement>(IID_IHTMLElement);
    return element ? std::make_shared<Element>(p_) : nullptr;
  }
  std::shared_ptr<const scan::TObjectElement> AsObjectElement() const override {
    auto object = p_.As<IHTMLObjectElement>(IID_IHTMLObjectElement);
    return object ? std::make_shared<ObjectElement>(object) : nullptr;
  }
  // Requires an object that is an element, since the queried interface is used without a test;
  // callers check AsElement first. The temporary Ref lives until the end of the full expression,
  // so the interface stays valid during the call.
  std::string TagName() const {
    BSTR tag = nullptr;
    Check(p_.As<IHTMLElement>(IID_IHTMLElement)->get_tagName(&tag), "tagName");
    return Text(tag);
  }

 private:
  Ref<IDispatch> p_;
};

class Collection final : public scan::TElementCollection {
 public:
  explicit Collection(Ref<IHTMLElementCollection> p) : p_(std::move(p)) {}
  int32_t Length() const override {
    LONG length = 0;
    Check(p_->get_length(&length), "length");
    return length;
  }
  std::shared_ptr<const scan::TCollectionItem> Item(int32_t index) const override {
    return ElementAt(index);
  }
  // Returns the concrete type so that the test can reach TagName, which the scan's interface does
  // not have; Item passes the same object on as the base type.
  std::shared_ptr<const Element> ElementAt(int32_t index) const {
    VARIANT position;
    VariantInit(&position);
    V_VT(&position) = VT_I4;
    V_I4(&position) = index;
    Ref<IDispatch> element;
    // The index goes in as both the name and the index argument. A call that succeeds without an
    // element still yields an Element, whose AsElement is then null because As on an empty Ref
    // finds nothing.
    Check(p_->item(position, position, element.Put()), "item");
    return std::make_shared<Element>(element);
  }

 private:
  Ref<IHTMLElementCollection> p_;
};

class Document final : public scan::THtmlDocument, public scan::TDocumentSource {
 public:
  explicit Document(Ref<IDispatch> p) : p_(std::move(p)) {}
  // The scan enters through a Document in its role as source; this query decides whether the
  // wrapped object is a document at all. All and Location use the interface unchecked, so they
  // belong on the object returned here.
  std::shared_ptr<const scan::THtmlDocument> GetDocument() const override {
    auto document = p_.As<IHTMLDocument2>(IID_IHTMLDocument2);
    if (!document) return nullptr;
    return std::make_shared<Document>(p_);
  }
  std::shared_ptr<const scan::TElementCollection> All() const override { return AllElements(); }
  std::shared_ptr<const Collection> AllElements() const {
    Ref<IHTMLElementCollection> all;
    Check(p_.As<IHTMLDocument2>(IID_IHTMLDocument2)->get_all(all.Put()), "all");
    return std::make_shared<Collection>(all);
  }
  std::string Location() const override {
    Ref<IHTMLLocation> location;
    Check(p_.As<IHTMLDocument2>(IID_IHTMLDocument2)->get_location(location.Put()), "location");
    BSTR href = nullptr;
    Check(location->get_href(&href), "href");
    return Text(href);
  }

 private:
  Ref<IDispatch> p_;
};

// --- late binding, as a script calls

struct Variant {
  // VariantClear in the destructor reads the type tag, so the VARIANT has to be initialized even
  // if no call ever fills it.
  Variant() { VariantInit(&v); }
  ~Variant() { VariantClear(&v); }
  // A bytewise copy would share the string or interface pointer, and both destructors would then
  // free or release it.
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  VARIANT v;
};

// The result code is dropped because a name the object does not know leaves DISPID_UNKNOWN, and
// that is what callers test. This makes it usable as a check whether a member exists.
DISPID IdOf(IDispatch* object, const wchar_t* name) {
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  return id;
}

// Calls the member with the arguments (first one first); the result code, and the error's
// description when the call raised one.
HRESULT Invoke(IDispatch* object, const wchar_t* name, WORD flags, std::vector<VARIANT> args,
               VARIANT* result, std::string* description = nullptr) {
  const DISPID id = IdOf(object, name);
  if (id == DISPID_UNKNOWN) return DISP_E_UNKNOWNNAME;
  // IDispatch expects the arguments last one first: for f(a, b) the array is {b, a}. No argument
  // is named, which suits methods and property reads; a property put would need DISPID_PROPERTYPUT
  // as a named argument.
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  EXCEPINFO error{};
  UINT badArgument = 0;
  const HRESULT hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result,
                                    &error, &badArgument);
  // The strings in EXCEPINFO belong to the caller. Text frees the description when it is wanted,
  // the other branch frees it when it is not, so it is freed exactly once.
  if (hr == DISP_E_EXCEPTION && description != nullptr)
    *description = error.bstrDescription ? Text(error.bstrDescription) : "";
  else if (error.bstrDescription)
    SysFreeString(error.bstrDescription);
  if (error.bstrSource) SysFreeString(error.bstrSource);
  if (error.bstrHelpFile) SysFreeString(error.bstrHelpFile);
  return hr;
}

VARIANT TextArgument(const std::string& text) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_BSTR;
  const std::wstring wide = platform::win32::Widen(text);
  V_BSTR(&v) = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  return v;
}

// The returned pointer is borrowed from holder and is valid only as long as that Variant lives, so
// callers declare the holder outside the call.
IDispatch* GetObject(IDispatch* object, const wchar_t* name, Variant& holder) {
  EXPECT_EQ(Invoke(object, name, DISPATCH_PROPERTYGET, {}, &holder.v), S_OK) << name;
  return V_VT(&holder.v) == VT_DISPATCH ? V_DISPATCH(&holder.v) : nullptr;
}

std::string GetText(IDispatch* object, const wchar_t* name) {
  Variant value;
  EXPECT_EQ(Invoke(object, name, DISPATCH_PROPERTYGET, {}, &value.v), S_OK) << name;
  EXPECT_EQ(V_VT(&value.v), VT_BSTR) << name;
  // The string still belongs to value, whose destructor frees it. Using Text here would free it a
  // second time.
  return V_VT(&value.v) == VT_BSTR ? platform::win32::Narrow(std::wstring_view(
                                         V_BSTR(&value.v), SysStringLen(V_BSTR(&value.v))))
                                   : "";
}

class TestPageServer : public ::testing::Test {
 protected:
  // COM is initialized before the module is loaded, and TearDown undoes both in reverse. A failed
  // ASSERT ends SetUp, and the test body is then not run.
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    module_ = platform::SystemModuleLoader().Load(SystemPath(MOVIRO_TEST_PAGE_MODULE));
    getClassObject_ = reinterpret_cast<GetClassObject>(module_->Symbol("DllGetClassObject"));
    canUnloadNow_ = reinterpret_cast<Plain>(module_->Symbol("DllCanUnloadNow"));
    ASSERT_NE(getClassObject_, nullptr);
    ASSERT_NE(canUnloadNow_, nullptr);
    model_ = pagemodel::ReadPageModel(ReadFile(MOVIRO_PAGE_MODEL));
  }
  void TearDown() override {
    // Objects of the page have their code in this module, so the tests must have released them by
    // now; a later Release would call into unloaded code. The tests keep them in inner blocks for
    // that reason.
    module_.reset();
    CoUninitialize();
  }

  // Asks the module's own DllGetClassObject for the factory, so it works without any registration.
  // On failure the result is an empty Ref and a recorded test failure.
  Ref<IDispatch> Loader() {
    Ref<IClassFactory> factory;
    EXPECT_EQ(
        getClassObject_(kPageClassId, IID_IClassFactory, reinterpret_cast<void**>(factory.Put())),
        S_OK);
    Ref<IDispatch> loader;
    if (factory)
      factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(loader.Put()));
    return loader;
  }

  Ref<IDispatch> LoadPage(const std::string& path) {
    Ref<IDispatch> loader = Loader();
    Variant document;
    EXPECT_EQ(Invoke(loader.Get(), L"Load", DISPATCH_METHOD, {TextArgument(SystemPath(path))},
                     &document.v),
              S_OK);
    if (V_VT(&document.v) != VT_DISPATCH) return Ref<IDispatch>();
    // The Variant releases its reference when it goes out of scope, so the Ref that is returned
    // needs one of its own.
    V_DISPATCH(&document.v)->AddRef();
    return Ref<IDispatch>(V_DISPATCH(&document.v));
  }

  using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
  using Plain = HRESULT(STDAPICALLTYPE*)();
  std::unique_ptr<platform::LoadedModule> module_;
  GetClassObject getClassObject_ = nullptr;
  Plain canUnloadNow_ = nullptr;
  pagemodel::TPageModel model_;
};

TEST_F(TestPageServer, EarlyBoundTheScanListsTheMoviesTheLinuxScanLists) {
  {
    Document source(LoadPage(MOVIRO_PAGE_MODEL));
    const auto document = source.GetDocument();
    ASSERT_NE(document, nullptr);

    // The elements as the interfaces show them are the parsed page's.
    pagemodel::TPageModel seen;
    seen.Location = document->Location();
    // The cast holds because GetDocument creates a Document; it gives access to AllElements, whose
    // elements know their tag name.
    const auto all = static_cast<const Document&>(*document).AllElements();
    for (int32_t i = 0; i < all->Length(); ++i) {
      const auto element = all->ElementAt(i);
      ASSERT_NE(element->AsElement(), nullptr);
      pagemodel::TPageEntry entry;
      entry.Tag = Lower(element->TagName());
      const auto object = element->AsObjectElement();
      const auto control = object ? object->Object() : nullptr;
      const auto flash = control ? control->AsFlashPlayer() : nullptr;
      // The first interface found from the inside out decides the kind: an object element with a
      // control that is no Flash player has object and control set but flash null, and becomes
      // kOtherControl. An element that is not an object element leaves all three null and becomes
      // kElement.
      entry.Kind = flash     ? pagemodel::TEntryKind::kFlash
                   : control ? pagemodel::TEntryKind::kOtherControl
                   : object  ? pagemodel::TEntryKind::kObject
                             : pagemodel::TEntryKind::kElement;
      if (flash) entry.Movie = flash->Movie();
      seen.Entries.push_back(entry);
    }
    EXPECT_EQ(seen, model_);

    scan::TFlashUrls urls(platform::UserCollation());
    // Scans the same source the loop above has walked, so a difference in the list while the
    // elements agree points to the scan and not to the page server.
    scan::ScanDocument(source, urls);
    std::string list;
    // Every URL, the last one included, ends in a line feed, and the expected file must match that
    // to the byte.
    for (const std::string& url : urls) list += url + '\n';
    EXPECT_EQ(list, ReadFile(MOVIRO_PAGE_MOVIES));

    // An object that is no document is refused as the browser's would be.
    Document notDocument(Loader());
    EXPECT_EQ(notDocument.GetDocument(), nullptr);
  }
  // Checked after the block so that the Refs and shared pointers in it are gone; S_OK then means
  // the module counts no live object.
  EXPECT_EQ(canUnloadNow_(), S_OK) << "an object of the page is still alive";
}

TEST_F(TestPageServer, LateBoundAScriptSeesTheSameElements) {
  {
    Ref<IDispatch> document = LoadPage(MOVIRO_PAGE_MODEL);
    ASSERT_TRUE(document);
    pagemodel::TPageModel seen;
    Variant location;
    seen.Location = GetText(GetObject(document.Get(), L"location", location), L"href");
    Variant all;
    IDispatch* elements = GetObject(document.Get(), L"all", all);
    ASSERT_NE(elements, nullptr);
    Variant length;
    ASSERT_EQ(Invoke(elements, L"length", DISPATCH_PROPERTYGET, {}, &length.v), S_OK);
    ASSERT_EQ(V_VT(&length.v), VT_I4);
    for (LONG i = 0; i < V_I4(&length.v); ++i) {
      VARIANT position;
      VariantInit(&position);
      V_VT(&position) = VT_I4;
      V_I4(&position) = i;
      // Declared inside the loop so that each element is released before the next one is fetched;
      // element below only borrows from it.
      Variant item;
      // Both flags are given, as a script engine does for item(i), where the syntax does not tell
      // a method from a property with an argument.
      ASSERT_EQ(
          Invoke(elements, L"item", DISPATCH_METHOD | DISPATCH_PROPERTYGET, {position}, &item.v),
          S_OK);
      ASSERT_EQ(V_VT(&item.v), VT_DISPATCH);
      IDispatch* element = V_DISPATCH(&item.v);
      pagemodel::TPageEntry entry;
      entry.Tag = Lower(GetText(element, L"tagName"));
      // Without interfaces to query, the kind follows from the members: no "object" leaves the
      // entry's default kind, an "object" without a dispatch value is kObject, and a control is a
      // Flash player if it knows "Movie".
      if (IdOf(element, L"object") != DISPID_UNKNOWN) {
        Variant control;
        ASSERT_EQ(Invoke(element, L"object", DISPATCH_PROPERTYGET, {}, &control.v), S_OK);
        if (V_VT(&control.v) != VT_DISPATCH) {
          entry.Kind = pagemodel::TEntryKind::kObject;
        } else if (IdOf(V_DISPATCH(&control.v), L"Movie") == DISPID_UNKNOWN) {
          entry.Kind = pagemodel::TEntryKind::kOtherControl;
        } else {
          entry.Kind = pagemodel::TEntryKind::kFlash;
          entry.Movie = GetText(V_DISPATCH(&control.v), L"Movie");
        }
      }
      seen.Entries.push_back(entry);
    }
    EXPECT_EQ(seen, model_);

    // A page that does not load raises an error whose text names the file.
    Ref<IDispatch> loader = Loader();
    Variant nothing;
    std::string description;
    EXPECT_EQ(Invoke(loader.Get(), L"Load", DISPATCH_METHOD,
                     {TextArgument("C:\\no such folder\\page.model")}, &nothing.v, &description),
              DISP_E_EXCEPTION);
    EXPECT_NE(description.find("C:\\no such folder\\page.model"), std::string::npos) << description;
  }
  EXPECT_EQ(canUnloadNow_(), S_OK) << "an object of the page is still alive";
}

TEST_F(TestPageServer, RegistersAProgIdThatCreatesTheLoaderAndRemovesItsKeys) {
  using Plain = HRESULT(STDAPICALLTYPE*)();
  const auto reg = reinterpret_cast<Plain>(module_->Symbol("DllRegisterServer"));
  const auto unreg = reinterpret_cast<Plain>(module_->Symbol("DllUnregisterServer"));
  ASSERT_EQ(reg(), S_OK);
  platform::Registry& registry = platform::Win32DefaultRegistry();
  // Compares the registered server path with the path of the loaded module, so that COM will
  // create the class from the very file under test.
  EXPECT_EQ(registry.ReadString(kClassesRoot, std::string(kClassKey) + "\\InprocServer32", ""),
            module_->Path());
  CLSID found{};
  ASSERT_EQ(CLSIDFromProgID(kProgId, &found), S_OK);
  EXPECT_TRUE(IsEqualCLSID(found, kPageClassId));
  {
    Ref<IDispatch> loader;
    EXPECT_EQ(CoCreateInstance(found, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(loader.Put())),
              S_OK);
    // Knowing "Load" shows that the object COM created is the loader and not just something that
    // answers to IDispatch.
    EXPECT_NE(IdOf(loader.Get(), L"Load"), DISPID_UNKNOWN);
  }
  ASSERT_EQ(unreg(), S_OK);
  EXPECT_FALSE(registry.KeyExists(kClassesRoot, kClassKey));
  EXPECT_FALSE(registry.KeyExists(kClassesRoot, "MoviroTest.Page"));
  // The lookup that succeeded above must now fail, which checks the removal through COM as well as
  // through the registry keys.
  EXPECT_NE(CLSIDFromProgID(kProgId, &found), S_OK);
}

}  // namespace
