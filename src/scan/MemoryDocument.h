// An in-memory document for tests of the scan and of its callers: a list of entries
// (plain elements, object elements with or without a control, Flash players with a movie),
// a page address, and failures injected into chosen document calls. It counts every call.
// The document must outlive everything it hands out.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scan/DocumentModel.h"

namespace scan {

class TMemoryDocument : public TDocumentSource, public THtmlDocument, public TElementCollection {
 public:
  enum class Op {
    kGetDocument,
    kAll,
    kLength,
    kItem,
    kAsElement,
    kAsObjectElement,
    kObject,
    kAsFlashPlayer,
    kMovie,
    kLocation,
  };
  static constexpr size_t kOpCount = 10;

  explicit TMemoryDocument(std::string location = "about:blank");
  ~TMemoryDocument() override;

  // Entries, appended in document order.
  void AddElement();                 // an element that is not an object element
  void AddNonElement();              // an entry without the element interface
  void AddObject();                  // an object element hosting no control
  void AddOtherControl();            // an object element hosting a non-Flash control
  void AddFlash(std::string movie);  // an object element hosting a Flash player

  void SetLocation(std::string location) { location_ = std::move(location); }
  // GetDocument answers null: the object is not an HTML document.
  void SetNotDocument() { notDocument_ = true; }
  // The occurrence-th call (1-based) of op raises EScanError with hresult.
  void FailOn(Op op, int occurrence, int32_t hresult);
  int Calls(Op op) const { return calls_[static_cast<size_t>(op)]; }

  std::shared_ptr<const THtmlDocument> GetDocument() const override;
  std::shared_ptr<const TElementCollection> All() const override;
  std::string Location() const override;
  int32_t Length() const override;
  std::shared_ptr<const TCollectionItem> Item(int32_t index) const override;

  // Counts a call of op and raises the failure planned for it.
  void Count(Op op) const;

 private:
  class Entry;
  struct Failure {
    Op op;
    int occurrence;
    int32_t hresult;
  };

  std::string location_;
  bool notDocument_ = false;
  std::vector<std::shared_ptr<Entry>> entries_;
  std::vector<Failure> failures_;
  mutable std::array<int, kOpCount> calls_{};
};

}  // namespace scan
