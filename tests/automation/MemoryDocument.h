// An in-memory page for tests: a location and a list of elements, each a plain element, an
// object element with no control, with a control that is no Flash player, or with a Flash
// player showing a movie. A failure code makes the element read fail like a browser call.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "scan/DocumentModel.h"
#include "scan/ScanError.h"

namespace automation::testing {

struct MemoryElement {
  enum Kind { kPlain, kEmptyObject, kOtherControl, kFlash } Type = kPlain;
  std::string Movie;
  std::int32_t FailWith = 0;  // non-zero: reading the movie fails with this code
};

inline MemoryElement Flash(std::string movie) {
  return {MemoryElement::kFlash, movie, 0};
}
inline MemoryElement Of(MemoryElement::Kind kind) {
  return {kind, "", 0};
}

class MemoryDocument : public scan::THtmlDocument,
                       public std::enable_shared_from_this<MemoryDocument> {
 public:
  MemoryDocument(std::string location, std::vector<MemoryElement> elements)
      : location_(std::move(location)), elements_(std::move(elements)) {}
  std::shared_ptr<const scan::TElementCollection> All() const override;
  std::string Location() const override { return location_; }

 private:
  std::string location_;
  std::vector<MemoryElement> elements_;
};

namespace detail {
struct Player : scan::TFlashPlayer {
  MemoryElement e;
  explicit Player(MemoryElement x) : e(std::move(x)) {}
  std::string Movie() const override {
    if (e.FailWith) throw scan::EScanError("Movie failed", e.FailWith);
    return e.Movie;
  }
};
struct Control : scan::TControl {
  MemoryElement e;
  explicit Control(MemoryElement x) : e(std::move(x)) {}
  std::shared_ptr<const scan::TFlashPlayer> AsFlashPlayer() const override {
    return e.Type == MemoryElement::kFlash ? std::make_shared<Player>(e) : nullptr;
  }
};
struct ObjectElem : scan::TObjectElement {
  MemoryElement e;
  explicit ObjectElem(MemoryElement x) : e(std::move(x)) {}
  std::shared_ptr<const scan::TControl> Object() const override {
    return e.Type == MemoryElement::kEmptyObject ? nullptr : std::make_shared<Control>(e);
  }
};
struct Element : scan::TElement, scan::TCollectionItem {
  MemoryElement e;
  explicit Element(MemoryElement x) : e(std::move(x)) {}
  std::shared_ptr<const scan::TObjectElement> AsObjectElement() const override {
    return e.Type == MemoryElement::kPlain ? nullptr : std::make_shared<ObjectElem>(e);
  }
  std::shared_ptr<const scan::TElement> AsElement() const override {
    return std::make_shared<Element>(e);
  }
};
struct Collection : scan::TElementCollection {
  std::vector<MemoryElement> elements;
  int32_t Length() const override { return static_cast<int32_t>(elements.size()); }
  std::shared_ptr<const scan::TCollectionItem> Item(int32_t i) const override {
    if (i < 0 || i >= Length()) return nullptr;
    return std::make_shared<Element>(elements[static_cast<std::size_t>(i)]);
  }
};
}  // namespace detail

inline std::shared_ptr<const scan::TElementCollection> MemoryDocument::All() const {
  auto c = std::make_shared<detail::Collection>();
  c->elements = elements_;
  return c;
}

inline std::shared_ptr<MemoryDocument> MakePage(std::string location,
                                                std::vector<MemoryElement> elements) {
  return std::make_shared<MemoryDocument>(std::move(location), std::move(elements));
}

}  // namespace automation::testing
