// Automation objects over the scan's document model.
#include "HtmlDocumentObject.h"

#include "com/SimpleObject.h"
#include "scan/ScanError.h"

namespace host {

using com::ComPtr;
using com::HRESULT;
using com::S_OK;

namespace {

// Runs a model call, turning its error into the result code a browser call would give.
template <class F>
HRESULT Guard(F&& f) {
  // No exception may cross an interface method, so a scan error becomes its own result code and
  // anything else E_FAIL. When f throws before assigning, the output keeps what the method stored
  // beforehand.
  try {
    f();
    return S_OK;
  } catch (const scan::EScanError& e) {
    return e.HResult();
  } catch (...) {
    return com::E_FAIL;
  }
}

// Detach gives up the pointer without releasing it, so the reference passes to the caller, who
// must release it.
template <class T>
void Hand(ComPtr<T> object, T** out) {
  *out = object.Detach();
}

// Stands in wherever the model has something with no richer interface: a control that is not a
// Flash player, or a collection entry that is not an element.
class PlainObject final : public com::SimpleObject<com::IDispatch> {};

class FlashPlayerObject final : public com::SimpleObject<com::IShockwaveFlash> {
 public:
  explicit FlashPlayerObject(std::shared_ptr<const scan::TFlashPlayer> p) : p_(std::move(p)) {}
  HRESULT get_Movie(com::BSTR* out) override {
    if (!out) return com::E_POINTER;
    return Guard([&] { *out = com::ToBstr(p_->Movie()); });
  }

 private:
  std::shared_ptr<const scan::TFlashPlayer> p_;
};

ComPtr<com::IDispatch> ControlObject(const scan::TControl& control) {
  if (auto player = control.AsFlashPlayer())
    return ComPtr<com::IDispatch>(new FlashPlayerObject(std::move(player)));
  return ComPtr<com::IDispatch>(new PlainObject);
}

// An element, which is an object element too when the model says so.
class ElementObject final : public com::EarlyBoundOnly<com::IHTMLElement>,
                            public com::EarlyBoundOnly<com::IHTMLObjectElement> {
 public:
  // object_ is read from element_, not from e, which has been moved from by then. This relies on
  // element_ being declared before object_, since members are initialised in declaration order.
  explicit ElementObject(std::shared_ptr<const scan::TElement> e)
      : element_(std::move(e)), object_(element_->AsObjectElement()) {}

  // The class has two interface bases, so a request for IUnknown or IDispatch is answered through
  // the IHTMLElement one each time; callers comparing identities then see one pointer per object.
  // The object element interface is refused when the model has no object element.
  HRESULT QueryInterface(const com::GUID& iid, void** out) override {
    if (!out) return com::E_POINTER;
    *out = nullptr;
    if (iid == com::IUnknown::kIid || iid == com::IDispatch::kIid || iid == com::IHTMLElement::kIid)
      *out = static_cast<com::IHTMLElement*>(this);
    else if (iid == com::IHTMLObjectElement::kIid && object_)
      *out = static_cast<com::IHTMLObjectElement*>(this);
    if (!*out) return com::E_NOINTERFACE;
    // The pointer handed out carries its own reference, which the caller gives back with Release.
    AddRef();
    return S_OK;
  }
  std::uint32_t AddRef() override { return refs_.Increment(); }
  // The count is kept in a local because refs_ is destroyed together with the object.
  std::uint32_t Release() override {
    const auto n = refs_.Decrement();
    if (n == 0) delete this;
    return n;
  }

  // The name depends only on whether the model has an object element; any other element reports an
  // empty name instead of its real tag.
  HRESULT get_tagName(com::BSTR* out) override {
    if (!out) return com::E_POINTER;
    *out = object_ ? u"OBJECT" : u"";
    return S_OK;
  }

  HRESULT get_object(com::IDispatch** out) override {
    if (!out) return com::E_POINTER;
    *out = nullptr;
    // object_ is used without a test because QueryInterface hands out this interface only when it
    // is set. An object element without a control succeeds and leaves the output null.
    return Guard([&] {
      if (auto control = object_->Object()) Hand(ControlObject(*control), out);
    });
  }

 private:
  // Private, so that the object cannot be deleted or put on the stack from outside; it goes away
  // through Release.
  ~ElementObject() = default;
  std::shared_ptr<const scan::TElement> element_;
  std::shared_ptr<const scan::TObjectElement> object_;
  com::RefCount refs_;
};

class CollectionObject final : public com::SimpleObject<com::IHTMLElementCollection> {
 public:
  explicit CollectionObject(std::shared_ptr<const scan::TElementCollection> c) : c_(std::move(c)) {}
  HRESULT get_length(std::int32_t* out) override {
    if (!out) return com::E_POINTER;
    return Guard([&] { *out = c_->Length(); });
  }
  HRESULT item(const com::Variant& name, const com::Variant& index, com::IDispatch** out) override {
    if (!out) return com::E_POINTER;
    *out = nullptr;
    // Only positional access is offered: both arguments the same integer.
    if (name.Type() != com::VT_I4 || index.Type() != com::VT_I4 || name.AsInt() != index.AsInt())
      return com::E_INVALIDARG;
    return Guard([&] {
      const auto entry = c_->Item(index.AsInt());
      // A position for which the model has no entry is not an error: the call returns S_OK with a
      // null output.
      if (!entry) return;
      // The cast picks the same base that QueryInterface gives for IDispatch. An entry that is no
      // element still yields an object, so the positions match those of the model.
      if (auto element = entry->AsElement())
        Hand(ComPtr<com::IDispatch>(
                 static_cast<com::IHTMLElement*>(new ElementObject(std::move(element)))),
             out);
      else
        Hand(ComPtr<com::IDispatch>(new PlainObject), out);
    });
  }

 private:
  // Shared ownership keeps the collection alive for a caller that has already released the
  // document object.
  std::shared_ptr<const scan::TElementCollection> c_;
};

class LocationObject final : public com::SimpleObject<com::IHTMLLocation> {
 public:
  explicit LocationObject(std::shared_ptr<const scan::THtmlDocument> d) : d_(std::move(d)) {}
  HRESULT get_href(com::BSTR* out) override {
    if (!out) return com::E_POINTER;
    return Guard([&] { *out = com::ToBstr(d_->Location()); });
  }

 private:
  std::shared_ptr<const scan::THtmlDocument> d_;
};

class DocumentObject final : public com::SimpleObject<com::IHTMLDocument2> {
 public:
  explicit DocumentObject(std::shared_ptr<const scan::THtmlDocument> d) : d_(std::move(d)) {}
  HRESULT get_all(com::IHTMLElementCollection** out) override {
    if (!out) return com::E_POINTER;
    *out = nullptr;
    // Each call builds a new collection object, so two calls give different pointers over the
    // model's elements.
    return Guard(
        [&] { Hand(ComPtr<com::IHTMLElementCollection>(new CollectionObject(d_->All())), out); });
  }
  // Needs no Guard for the model, since it only wraps the document; the address is first read in
  // get_href, which has one.
  HRESULT get_location(com::IHTMLLocation** out) override {
    if (!out) return com::E_POINTER;
    *out = ComPtr<com::IHTMLLocation>(new LocationObject(d_)).Detach();
    return S_OK;
  }

 private:
  std::shared_ptr<const scan::THtmlDocument> d_;
};

}  // namespace

ComPtr<com::IDispatch> CreatePlainObject() {
  return ComPtr<com::IDispatch>(new PlainObject);
}

// The returned object and the location objects it gives out share ownership of the model, so the
// caller may drop its own pointer.
ComPtr<com::IDispatch> CreateHtmlDocumentObject(
    std::shared_ptr<const scan::THtmlDocument> document) {
  return ComPtr<com::IDispatch>(new DocumentObject(std::move(document)));
}

}  // namespace host
