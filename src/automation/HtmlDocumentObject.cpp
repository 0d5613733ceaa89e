// Automation objects over the scan's document model.
#include "automation/HtmlDocumentObject.h"

#include "automation/ComObjects.h"
#include "scan/ScanError.h"

namespace automation {

using platform::ComPtr;
using platform::HRESULT;
using platform::S_OK;

namespace {

// Runs a model call, turning its error into the result code a browser call would give.
template <class F>
HRESULT Guard(F&& f) {
  // A C++ exception must not cross a COM method boundary, so the methods that call the model do it
  // inside this function.
  try {
    f();
    return S_OK;
  } catch (const scan::EScanError& e) {
    // The model's code goes back unchanged: an EScanError made with E_POINTER reaches the caller
    // as E_POINTER.
    return e.HResult();
  } catch (...) {
    // Errors that carry no result code, such as std::bad_alloc, all become E_FAIL.
    return platform::E_FAIL;
  }
}

// Detach gives up the pointer without releasing it, so the reference passes to the caller, who
// must release it. An old value in *out is overwritten, not released.
template <class T>
void Hand(ComPtr<T> object, T** out) {
  *out = object.Detach();
}

// With IDispatch as the primary interface, QueryInterface knows just IUnknown and IDispatch, so a
// query for a player or an element fails.
class PlainObject final : public SimpleComObject<platform::IDispatch> {};

class FlashPlayerObject final : public SimpleComObject<platform::IShockwaveFlash> {
 public:
  explicit FlashPlayerObject(std::shared_ptr<const scan::TFlashPlayer> p) : p_(std::move(p)) {}
  HRESULT get_Movie(platform::BSTR* out) override {
    if (!out) return platform::E_POINTER;
    // The assignment comes after Movie has returned, so *out keeps its former value when the model
    // throws.
    return Guard([&] { *out = platform::ToBstr(p_->Movie()); });
  }

 private:
  std::shared_ptr<const scan::TFlashPlayer> p_;
};

// A control that is no Flash player still gets an object. The caller then sees a control that
// refuses IShockwaveFlash, and not an empty object element.
ComPtr<platform::IDispatch> ControlObject(const scan::TControl& control) {
  if (auto player = control.AsFlashPlayer())
    return ComPtr<platform::IDispatch>(new FlashPlayerObject(std::move(player)));
  return ComPtr<platform::IDispatch>(new PlainObject);
}

// An element, which is an object element too when the model says so.
class ElementObject final : public platform::EarlyBoundOnly<platform::IHTMLElement>,
                            public platform::EarlyBoundOnly<platform::IHTMLObjectElement> {
 public:
  // The model is asked once, so QueryInterface gives the same answer for the object's whole life,
  // as COM requires. e must not be null, since element_ is dereferenced at once.
  explicit ElementObject(std::shared_ptr<const scan::TElement> e)
      : element_(std::move(e)), object_(element_->AsObjectElement()) {}

  HRESULT QueryInterface(const platform::GUID& iid, void** out) override {
    if (!out) return platform::E_POINTER;
    *out = nullptr;
    // Both bases bring their own IUnknown and IDispatch. These always resolve to the IHTMLElement
    // side, because COM compares IUnknown pointers to tell whether two references mean the same
    // object.
    if (iid == platform::IUnknown::kIid || iid == platform::IDispatch::kIid ||
        iid == platform::IHTMLElement::kIid)
      *out = static_cast<platform::IHTMLElement*>(this);
    else if (iid == platform::IHTMLObjectElement::kIid && object_)
      *out = static_cast<platform::IHTMLObjectElement*>(this);
    if (!*out) return platform::E_NOINTERFACE;
    // The count rises only once an interface was found; a refused query leaves *out null and the
    // count as it was.
    AddRef();
    return S_OK;
  }
  // This pair overrides the methods of both bases, so references taken through either interface
  // share one count.
  std::uint32_t AddRef() override { return refs_.Increment(); }
  std::uint32_t Release() override {
    const auto n = refs_.Decrement();
    // The count was copied to n beforehand because refs_ no longer exists after the delete.
    if (n == 0) delete this;
    return n;
  }

  HRESULT get_tagName(platform::BSTR* out) override {
    // The name depends on object_ alone, so an element of any other kind reports an empty name.
    if (!out) return platform::E_POINTER;
    *out = object_ ? u"OBJECT" : u"";
    return S_OK;
  }

  HRESULT get_object(platform::IDispatch** out) override {
    if (!out) return platform::E_POINTER;
    *out = nullptr;
    return Guard([&] {
      // object_ needs no test: QueryInterface hands out the IHTMLObjectElement side only when it
      // is set. An element without a control returns S_OK with *out null.
      if (auto control = object_->Object()) Hand(ControlObject(*control), out);
    });
  }

 private:
  // Private, so that outside code cannot delete the object or put it on the stack; Release ends
  // its life.
  ~ElementObject() = default;
  // Must stay declared before object_: members are initialized in declaration order, and object_
  // is made from element_.
  std::shared_ptr<const scan::TElement> element_;
  std::shared_ptr<const scan::TObjectElement> object_;
  platform::RefCount refs_;
};

class CollectionObject final : public SimpleComObject<platform::IHTMLElementCollection> {
 public:
  explicit CollectionObject(std::shared_ptr<const scan::TElementCollection> c) : c_(std::move(c)) {}
  HRESULT get_length(std::int32_t* out) override {
    if (!out) return platform::E_POINTER;
    return Guard([&] { *out = c_->Length(); });
  }
  HRESULT item(const platform::Variant& name, const platform::Variant& index,
               platform::IDispatch** out) override {
    if (!out) return platform::E_POINTER;
    *out = nullptr;
    // Only positional access is offered: both arguments the same integer.
    if (name.Type() != platform::VT_I4 || index.Type() != platform::VT_I4 ||
        name.AsInt() != index.AsInt())
      return platform::E_INVALIDARG;
    return Guard([&] {
      const auto entry = c_->Item(index.AsInt());
      // A missing entry is S_OK with *out null, which ElementCollection::Item turns into a null
      // item.
      if (!entry) return;
      // An entry that is no element gets a plain object, so it stays distinct from a missing one.
      // The cast to IHTMLElement picks one of the two IDispatch bases, which would otherwise be
      // ambiguous.
      if (auto element = entry->AsElement())
        Hand(ComPtr<platform::IDispatch>(
                 static_cast<platform::IHTMLElement*>(new ElementObject(std::move(element)))),
             out);
      else
        Hand(ComPtr<platform::IDispatch>(new PlainObject), out);
    });
  }

 private:
  std::shared_ptr<const scan::TElementCollection> c_;
};

// The address is read in get_href, not when this object is made, so an error from Location shows
// up there and not in get_location.
class LocationObject final : public SimpleComObject<platform::IHTMLLocation> {
 public:
  explicit LocationObject(std::shared_ptr<const scan::THtmlDocument> d) : d_(std::move(d)) {}
  HRESULT get_href(platform::BSTR* out) override {
    if (!out) return platform::E_POINTER;
    return Guard([&] { *out = platform::ToBstr(d_->Location()); });
  }

 private:
  std::shared_ptr<const scan::THtmlDocument> d_;
};

class DocumentObject final : public SimpleComObject<platform::IHTMLDocument2> {
 public:
  explicit DocumentObject(std::shared_ptr<const scan::THtmlDocument> d) : d_(std::move(d)) {}
  HRESULT get_all(platform::IHTMLElementCollection** out) override {
    if (!out) return platform::E_POINTER;
    *out = nullptr;
    // Each call builds a new collection object, so callers can't compare collections by pointer.
    // If All throws, *out stays null.
    return Guard([&] {
      Hand(ComPtr<platform::IHTMLElementCollection>(new CollectionObject(d_->All())), out);
    });
  }
  HRESULT get_location(platform::IHTMLLocation** out) override {
    if (!out) return platform::E_POINTER;
    *out = ComPtr<platform::IHTMLLocation>(new LocationObject(d_)).Detach();
    return S_OK;
  }

 private:
  std::shared_ptr<const scan::THtmlDocument> d_;
};

}  // namespace

ComPtr<platform::IDispatch> CreatePlainObject() {
  return ComPtr<platform::IDispatch>(new PlainObject);
}

ComPtr<platform::IDispatch> CreateHtmlDocumentObject(
    std::shared_ptr<const scan::THtmlDocument> document) {
  return ComPtr<platform::IDispatch>(new DocumentObject(std::move(document)));
}

}  // namespace automation
