// Adapters from the browser's document interfaces to the scan's document model.
#include "automation/ComDocumentSource.h"

#include "automation/Messages.h"
#include "scan/ScanError.h"

namespace automation {

using com::ComPtr;
using namespace com::results;

namespace {

// Only failure codes throw, so a success code other than S_OK passes. The exception carries hr
// itself as well as the text, which lets HandleMethodError return the browser's own code:
// 0x80004005 from get_length gives "IHTMLElementCollection.length failed (0x80004005)".
void Check(com::HRESULT hr, const char* call) {
  if (com::Failed(hr)) {
    // Eight hex digits and the ending null take 9 of the 16 bytes. The cast is there because %X
    // expects an unsigned value.
    char code[16];
    std::snprintf(code, sizeof code, "%08X", static_cast<unsigned>(hr));
    throw scan::EScanError(std::string(call) + " failed (0x" + code + ")", hr);
  }
}

class FlashPlayer : public scan::TFlashPlayer {
 public:
  explicit FlashPlayer(ComPtr<com::IShockwaveFlash> p) : p_(std::move(p)) {}
  std::string Movie() const override {
    com::BstrOut movie;
    Check(com::GetMovie(p_.Get(), movie), "IShockwaveFlash.Movie");
    return movie.Text();
  }

 private:
  ComPtr<com::IShockwaveFlash> p_;
};

class Control : public scan::TControl {
 public:
  explicit Control(ComPtr<com::IDispatch> p) : p_(std::move(p)) {}
  std::shared_ptr<const scan::TFlashPlayer> AsFlashPlayer() const override {
    // A control without this interface is an ordinary answer, not an error, so the result is null
    // and nothing is thrown.
    auto player = com::QueryAs<com::IShockwaveFlash>(p_.Get());
    return player ? std::make_shared<FlashPlayer>(std::move(player)) : nullptr;
  }

 private:
  ComPtr<com::IDispatch> p_;
};

class ObjectElement : public scan::TObjectElement {
 public:
  explicit ObjectElement(ComPtr<com::IHTMLObjectElement> p) : p_(std::move(p)) {}
  std::shared_ptr<const scan::TControl> Object() const override {
    ComPtr<com::IDispatch> control;
    Check(p_->get_object(control.Put()), "IHTMLObjectElement.object");
    // Two outcomes are kept apart: a failing call has already thrown in Check, while a call that
    // succeeds with no control gives null.
    return control ? std::make_shared<Control>(std::move(control)) : nullptr;
  }

 private:
  ComPtr<com::IHTMLObjectElement> p_;
};

class Element : public scan::TElement {
 public:
  explicit Element(ComPtr<com::IHTMLElement> p) : p_(std::move(p)) {}
  std::shared_ptr<const scan::TObjectElement> AsObjectElement() const override {
    auto object = com::QueryAs<com::IHTMLObjectElement>(p_.Get());
    return object ? std::make_shared<ObjectElement>(std::move(object)) : nullptr;
  }

 private:
  ComPtr<com::IHTMLElement> p_;
};

// An entry is held as bare IDispatch because a collection may hold things that are not elements;
// AsElement finds out by asking for IHTMLElement.
class CollectionItem : public scan::TCollectionItem {
 public:
  explicit CollectionItem(ComPtr<com::IDispatch> p) : p_(std::move(p)) {}
  std::shared_ptr<const scan::TElement> AsElement() const override {
    auto element = com::QueryAs<com::IHTMLElement>(p_.Get());
    return element ? std::make_shared<Element>(std::move(element)) : nullptr;
  }

 private:
  ComPtr<com::IDispatch> p_;
};

class ElementCollection : public scan::TElementCollection {
 public:
  explicit ElementCollection(ComPtr<com::IHTMLElementCollection> p) : p_(std::move(p)) {}
  int32_t Length() const override {
    com::LONG n = 0;
    Check(p_->get_length(&n), "IHTMLElementCollection.length");
    return n;
  }
  std::shared_ptr<const scan::TCollectionItem> Item(int32_t index) const override {
    ComPtr<com::IDispatch> item;
    // The position goes in as both name and index, so Item(3) calls item(3, 3).
    // CollectionObject::item refuses two arguments that differ.
    const com::Variant i = com::IntegerVariant(index);
    Check(p_->item(i, i, item.Put()), "IHTMLElementCollection.item");
    return item ? std::make_shared<CollectionItem>(std::move(item)) : nullptr;
  }

 private:
  ComPtr<com::IHTMLElementCollection> p_;
};

// Nothing is cached here: All and Location ask the browser again at each call, so two calls can
// see different states of a live page.
class HtmlDocument : public scan::THtmlDocument {
 public:
  explicit HtmlDocument(ComPtr<com::IHTMLDocument2> p) : p_(std::move(p)) {}
  std::shared_ptr<const scan::TElementCollection> All() const override {
    ComPtr<com::IHTMLElementCollection> all;
    Check(p_->get_all(all.Put()), "IHTMLDocument2.all");
    // A call can succeed and still hand back null. Without this test the null would be wrapped and
    // first used in Length or Item, far from its cause.
    if (!all) throw scan::EScanError(std::string(kNoElementCollection), E_POINTER);
    return std::make_shared<ElementCollection>(std::move(all));
  }
  std::string Location() const override {
    ComPtr<com::IHTMLLocation> location;
    Check(p_->get_location(location.Put()), "IHTMLDocument2.location");
    // As in All, success does not prove that there is an object, and get_href is called through
    // this pointer next.
    if (!location) throw scan::EScanError(std::string(kNoLocation), E_POINTER);
    com::BstrOut href;
    Check(location->get_href(href.Put()), "IHTMLLocation.href");
    return href.Text();
  }

 private:
  ComPtr<com::IHTMLDocument2> p_;
};

}  // namespace

ComDocumentSource::ComDocumentSource(com::IDispatch* object) : object_(object) {}

std::shared_ptr<const scan::THtmlDocument> ComDocumentSource::GetDocument() const {
  // The query adds a reference that moves into the HtmlDocument, so the model stays usable after
  // this source is gone.
  auto document = com::QueryAs<com::IHTMLDocument2>(object_.Get());
  return document ? std::make_shared<HtmlDocument>(std::move(document)) : nullptr;
}

}  // namespace automation
