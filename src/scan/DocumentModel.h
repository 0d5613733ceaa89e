// The few document operations the movie scan needs, one interface operation each, so the
// scan runs over the browser's document, a parsed HTML file or an in-memory test document.
// Any operation may raise EScanError carrying the failing call's result code. Objects are
// used from the caller's thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace scan {

// The embedded control seen as a Flash player.
class TFlashPlayer {
 public:
  virtual ~TFlashPlayer() = default;
  // The movie address exactly as the player reports it (UTF-8).
  virtual std::string Movie() const = 0;
};

// The control embedded in an object element.
class TControl {
 public:
  virtual ~TControl() = default;
  // The Flash player interface of the control, or null when it is not a Flash player.
  virtual std::shared_ptr<const TFlashPlayer> AsFlashPlayer() const = 0;
};

class TObjectElement {
 public:
  virtual ~TObjectElement() = default;
  // The embedded control, or null when the element hosts none.
  virtual std::shared_ptr<const TControl> Object() const = 0;
};

class TElement {
 public:
  virtual ~TElement() = default;
  // The object-element interface, or null when the element is not an object element.
  virtual std::shared_ptr<const TObjectElement> AsObjectElement() const = 0;
};

// One entry of the element collection as the collection hands it out.
class TCollectionItem {
 public:
  virtual ~TCollectionItem() = default;
  // The element interface of the entry, or null when the entry offers none.
  virtual std::shared_ptr<const TElement> AsElement() const = 0;
};

class TElementCollection {
 public:
  virtual ~TElementCollection() = default;
  virtual int32_t Length() const = 0;
  // The entry at 0-based position index; null when there is none.
  virtual std::shared_ptr<const TCollectionItem> Item(int32_t index) const = 0;
};

class THtmlDocument {
 public:
  virtual ~THtmlDocument() = default;
  // Every element of the document, in document order.
  virtual std::shared_ptr<const TElementCollection> All() const = 0;
  // The page address (the location's href), UTF-8.
  virtual std::string Location() const = 0;
};

// What the caller hands to the scan: something that may or may not be an HTML document.
class TDocumentSource {
 public:
  virtual ~TDocumentSource() = default;
  // The HTML document, or null when the object is not one.
  virtual std::shared_ptr<const THtmlDocument> GetDocument() const = 0;
};

}  // namespace scan
