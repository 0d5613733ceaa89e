// Adapters from the browser's document interfaces to the scan's document model.
#include "automation/ComDocumentSource.h"

#include "scan/ScanError.h"

namespace automation {

using platform::ComPtr;

namespace {

void Check(platform::HRESULT hr, const char* call) {
  if (platform::Failed(hr)) {
    char code[16];
    std::snprintf(code, sizeof code, "%08X", static_cast<unsigned>(hr));
    throw scan::EScanError(std::string(call) + " failed (0x" + code + ")", hr);
  }
}

class FlashPlayer : public scan::TFlashPlayer {
 public:
  explicit FlashPlayer(ComPtr<platform::IShockwaveFlash> p) : p_(std::move(p)) {}
  std::string Movie() const override {
    platform::BSTR movie;
    Check(p_->get_Movie(&movie), "IShockwaveFlash.Movie");
    return platform::FromBstr(movie);
  }

 private:
  ComPtr<platform::IShockwaveFlash> p_;
};

class Control : public scan::TControl {
 public:
  explicit Control(ComPtr<platform::IDispatch> p) : p_(std::move(p)) {}
  std::shared_ptr<const scan::TFlashPlayer> AsFlashPlayer() const override {
    auto player = platform::QueryAs<platform::IShockwaveFlash>(p_.Get());
    return player ? std::make_shared<FlashPlayer>(std::move(player)) : nullptr;
  }

 private:
  ComPtr<platform::IDispatch> p_;
};

class ObjectElement : public scan::TObjectElement {
 public:
  explicit ObjectElement(ComPtr<platform::IHTMLObjectElement> p) : p_(std::move(p)) {}
  std::shared_ptr<const scan::TControl> Object() const override {
    ComPtr<platform::IDispatch> control;
    Check(p_->get_object(control.Put()), "IHTMLObjectElement.object");
    return control ? std::make_shared<Control>(std::move(control)) : nullptr;
  }

 private:
  ComPtr<platform::IHTMLObjectElement> p_;
};

class Element : public scan::TElement {
 public:
  explicit Element(ComPtr<platform::IHTMLElement> p) : p_(std::move(p)) {}
  std::shared_ptr<const scan::TObjectElement> AsObjectElement() const override {
    auto object = platform::QueryAs<platform::IHTMLObjectElement>(p_.Get());
    return object ? std::make_shared<ObjectElement>(std::move(object)) : nullptr;
  }

 private:
  ComPtr<platform::IHTMLElement> p_;
};

class CollectionItem : public scan::TCollectionItem {
 public:
  explicit CollectionItem(ComPtr<platform::IDispatch> p) : p_(std::move(p)) {}
  std::shared_ptr<const scan::TElement> AsElement() const override {
    auto element = platform::QueryAs<platform::IHTMLElement>(p_.Get());
    return element ? std::make_shared<Element>(std::move(element)) : nullptr;
  }

 private:
  ComPtr<platform::IDispatch> p_;
};

class ElementCollection : public scan::TElementCollection {
 public:
  explicit ElementCollection(ComPtr<platform::IHTMLElementCollection> p) : p_(std::move(p)) {}
  int32_t Length() const override {
    std::int32_t n = 0;
    Check(p_->get_length(&n), "IHTMLElementCollection.length");
    return n;
  }
  std::shared_ptr<const scan::TCollectionItem> Item(int32_t index) const override {
    ComPtr<platform::IDispatch> item;
    const platform::Variant i(static_cast<std::int32_t>(index));
    Check(p_->item(i, i, item.Put()), "IHTMLElementCollection.item");
    return item ? std::make_shared<CollectionItem>(std::move(item)) : nullptr;
  }

 private:
  ComPtr<platform::IHTMLElementCollection> p_;
};

class HtmlDocument : public scan::THtmlDocument {
 public:
  explicit HtmlDocument(ComPtr<platform::IHTMLDocument2> p) : p_(std::move(p)) {}
  std::shared_ptr<const scan::TElementCollection> All() const override {
    ComPtr<platform::IHTMLElementCollection> all;
    Check(p_->get_all(all.Put()), "IHTMLDocument2.all");
    if (!all) throw scan::EScanError("IHTMLDocument2.all gave no collection", platform::E_POINTER);
    return std::make_shared<ElementCollection>(std::move(all));
  }
  std::string Location() const override {
    ComPtr<platform::IHTMLLocation> location;
    Check(p_->get_location(location.Put()), "IHTMLDocument2.location");
    if (!location)
      throw scan::EScanError("IHTMLDocument2.location gave no location", platform::E_POINTER);
    platform::BSTR href;
    Check(location->get_href(&href), "IHTMLLocation.href");
    return platform::FromBstr(href);
  }

 private:
  ComPtr<platform::IHTMLDocument2> p_;
};

}  // namespace

ComDocumentSource::ComDocumentSource(platform::IDispatch* object) : object_(object) {}

std::shared_ptr<const scan::THtmlDocument> ComDocumentSource::GetDocument() const {
  auto document = platform::QueryAs<platform::IHTMLDocument2>(object_.Get());
  return document ? std::make_shared<HtmlDocument>(std::move(document)) : nullptr;
}

}  // namespace automation
