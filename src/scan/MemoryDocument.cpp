// The in-memory test document.
#include "scan/MemoryDocument.h"

#include <string>

#include "base/Text.h"
#include "scan/Messages.h"
#include "scan/ScanError.h"

namespace scan {

namespace {
// Hands out an object the document owns without taking ownership.
template <typename T>
std::shared_ptr<const T> Borrow(const T* object) {
  // The deleter does nothing because the caller keeps ownership; the default one would delete the
  // document when the last borrowed pointer went away.
  return std::shared_ptr<const T>(object, [](const T*) {});
}
}  // namespace

// One object plays every role an entry can have, and kind_ decides at which step a query answers
// null. A kOtherControl entry answers AsElement, AsObjectElement and Object with itself, and
// AsFlashPlayer then ends the chain. Each query counts itself first, so a planned failure is
// raised even where the answer would be null.
class TMemoryDocument::Entry final : public TCollectionItem,
                                     public TElement,
                                     public TObjectElement,
                                     public TControl,
                                     public TFlashPlayer,
                                     public std::enable_shared_from_this<Entry> {
 public:
  enum class Kind { kNotElement, kElement, kObject, kOtherControl, kFlash };
  Entry(const TMemoryDocument& doc, Kind kind, std::string movie = {})
      : doc_(doc), kind_(kind), movie_(std::move(movie)) {}

  std::shared_ptr<const TElement> AsElement() const override {
    doc_.Count(Op::kAsElement);
    if (kind_ == Kind::kNotElement) return nullptr;
    // Shares ownership with entries_, which works because the Add methods create entries with
    // make_shared. Holding the entry does not keep doc_ alive, and its later calls still use doc_.
    return shared_from_this();
  }
  std::shared_ptr<const TObjectElement> AsObjectElement() const override {
    doc_.Count(Op::kAsObjectElement);
    if (kind_ == Kind::kElement) return nullptr;
    return shared_from_this();
  }
  std::shared_ptr<const TControl> Object() const override {
    doc_.Count(Op::kObject);
    if (kind_ == Kind::kObject) return nullptr;
    return shared_from_this();
  }
  std::shared_ptr<const TFlashPlayer> AsFlashPlayer() const override {
    doc_.Count(Op::kAsFlashPlayer);
    if (kind_ != Kind::kFlash) return nullptr;
    return shared_from_this();
  }
  std::string Movie() const override {
    doc_.Count(Op::kMovie);
    return movie_;
  }

 private:
  const TMemoryDocument& doc_;
  Kind kind_;
  std::string movie_;
};

TMemoryDocument::TMemoryDocument(std::string location) : location_(std::move(location)) {}
TMemoryDocument::~TMemoryDocument() = default;

void TMemoryDocument::AddElement() {
  entries_.push_back(std::make_shared<Entry>(*this, Entry::Kind::kElement));
}
void TMemoryDocument::AddNonElement() {
  entries_.push_back(std::make_shared<Entry>(*this, Entry::Kind::kNotElement));
}
void TMemoryDocument::AddObject() {
  entries_.push_back(std::make_shared<Entry>(*this, Entry::Kind::kObject));
}
void TMemoryDocument::AddOtherControl() {
  entries_.push_back(std::make_shared<Entry>(*this, Entry::Kind::kOtherControl));
}
void TMemoryDocument::AddFlash(std::string movie) {
  entries_.push_back(std::make_shared<Entry>(*this, Entry::Kind::kFlash, std::move(movie)));
}

void TMemoryDocument::FailOn(Op op, int occurrence, int32_t hresult) {
  failures_.push_back({op, occurrence, hresult});
}

void TMemoryDocument::Count(Op op) const {
  // Counted before the failures are looked up, so a call that raises counts too. After
  // FailOn(Op::kItem, 2, kE_FAIL) the first Item call succeeds, the second raises, and the third
  // succeeds again because n is then 3.
  const int n = ++calls_[static_cast<size_t>(op)];
  for (const Failure& f : failures_) {
    if (f.op == op && f.occurrence == n) {
      // The text gives the op as its position in the enum, so kItem appears as 3.
      throw EScanError(
          base::FormatText(kInjectedDocumentFailure, {std::to_string(static_cast<int>(op))}),
          f.hresult);
    }
  }
}

std::shared_ptr<const THtmlDocument> TMemoryDocument::GetDocument() const {
  Count(Op::kGetDocument);
  // Tested after the count, so a failure planned for this call wins over the null answer.
  if (notDocument_) return nullptr;
  return Borrow<THtmlDocument>(this);
}

std::shared_ptr<const TElementCollection> TMemoryDocument::All() const {
  Count(Op::kAll);
  return Borrow<TElementCollection>(this);
}

std::string TMemoryDocument::Location() const {
  Count(Op::kLocation);
  return location_;
}

int32_t TMemoryDocument::Length() const {
  Count(Op::kLength);
  return static_cast<int32_t>(entries_.size());
}

std::shared_ptr<const TCollectionItem> TMemoryDocument::Item(int32_t index) const {
  Count(Op::kItem);
  // With three entries, 0 to 2 give an entry, while -1 and 3 give null rather than an error.
  if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return nullptr;
  return entries_[static_cast<size_t>(index)];
}

}  // namespace scan
