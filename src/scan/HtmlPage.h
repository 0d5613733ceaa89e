// The document model over an HTML page parsed from a file or text. The element collection
// is every element in document order, including those inside <noscript> (the tree a browser
// builds with scripting off), so fallback markup of script-inserted movies is seen too.
// Without a Flash runtime, the page decides what the control of an object element would be:
// a Flash player when the object's classid or type names it, some other control when the
// object has another classid or type, none otherwise. A page is used from one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "scan/DocumentModel.h"
#include "scan/MarkupLimits.h"

struct GumboInternalOutput;

namespace scan {

// Pages larger than this are refused rather than risk running out of memory while parsing.
constexpr size_t kMaxPageBytes = size_t{256} << 20;

class THtmlPage final : public TDocumentSource,
                        public THtmlDocument,
                        public TElementCollection,
                        public std::enable_shared_from_this<THtmlPage> {
 public:
  // Parses page bytes in any charset (decoded first); location is the page address.
  // Raises EScanError when the page is too large or cannot be decoded.
  static std::shared_ptr<THtmlPage> FromBytes(std::string_view bytes, std::string location,
                                              const TMarkupLimits& limits = {});
  // Parses text that is already UTF-8.
  static std::shared_ptr<THtmlPage> FromText(std::string_view utf8, std::string location,
                                             const TMarkupLimits& limits = {});
  ~THtmlPage() override;
  THtmlPage(const THtmlPage&) = delete;
  THtmlPage& operator=(const THtmlPage&) = delete;

  std::shared_ptr<const THtmlDocument> GetDocument() const override;
  std::shared_ptr<const TElementCollection> All() const override;
  std::string Location() const override { return location_; }
  int32_t Length() const override;
  std::shared_ptr<const TCollectionItem> Item(int32_t index) const override;

  // The tag name of the element at index, lower case (for tests and diagnostics).
  std::string TagName(int32_t index) const;

 private:
  class Element;
  struct Private {};

 public:
  THtmlPage(Private, std::string location);

 private:
  void Parse(std::string_view text, const TMarkupLimits& limits);

  std::string location_;
  GumboInternalOutput* output_ = nullptr;
  // Every element node in document order, and per node its slot in elements_: 0 is the one
  // shared entry of all elements that are not object elements, others are object elements.
  std::vector<const void*> nodes_;
  std::vector<uint32_t> slots_;
  std::vector<Element> elements_;
  // Names of elements the parser does not know, by position (the parsed text is not kept).
  std::unordered_map<int32_t, std::string> otherTagNames_;
};

}  // namespace scan
