// The HTML page binding over the gumbo parser.
#include "scan/HtmlPage.h"

#include <gumbo.h>

#include "base/Text.h"
#include "scan/Charset.h"
#include "scan/Messages.h"
#include "scan/ScanError.h"

namespace scan {
namespace {

// Parses a page with gumbo and presents the tree through the document interfaces. Both factories
// check the size, create the page and call Parse once, which lists the elements in nodes_ and
// builds an Element for each HTML object element. Item then hands out those entries, and KindOf
// and MovieOf answer from the attributes what control the object would host and which movie it
// would play. Whatever is handed out shares ownership of the whole page, so the parse tree lives
// as long as any of it is in use.
constexpr std::string_view kFlashClassId = "clsid:d27cdb6e-ae6d-11cf-96b8-444553540000";
constexpr std::string_view kFlashType = "application/x-shockwave-flash";

using base::Trimmed;

bool EqualsNoCase(std::string_view a, std::string_view lowerB) {
  return base::EqualsIgnoringAsciiCase(a, lowerB);
}

// Null means the attribute is absent, while an empty one gives an empty string; KindOf relies on
// the difference. The text belongs to the parse tree.
const char* Attribute(const GumboNode* node, const char* name) {
  const GumboAttribute* a = gumbo_get_attribute(&node->v.element.attributes, name);
  return a == nullptr ? nullptr : a->value;
}

// The type is tested first because v is a union. The namespace test keeps out elements of the same
// name inside SVG or MathML.
bool IsHtml(const GumboNode* node, GumboTag tag) {
  return node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == tag &&
         node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML;
}

enum class ControlKind { kNotObject, kNone, kOther, kFlash };

// Either attribute alone is enough for kFlash, even when the other names something else. An empty
// classid still counts as present and gives kOther. The null node is that of the entry shared by
// all non-object elements.
ControlKind KindOf(const GumboNode* node) {
  if (node == nullptr || !IsHtml(node, GUMBO_TAG_OBJECT)) return ControlKind::kNotObject;
  const char* classId = Attribute(node, "classid");
  const char* type = Attribute(node, "type");
  if ((classId != nullptr && EqualsNoCase(Trimmed(classId), kFlashClassId)) ||
      (type != nullptr && EqualsNoCase(Trimmed(type), kFlashType))) {
    return ControlKind::kFlash;
  }
  return (classId != nullptr || type != nullptr) ? ControlKind::kOther : ControlKind::kNone;
}

// The movie a Flash player would load: the first direct <param name="movie">, else the
// first named "src", else the object's data attribute.
std::string MovieOf(const GumboNode* object) {
  const GumboVector& children = object->v.element.children;
  const GumboNode* src = nullptr;
  for (unsigned i = 0; i < children.length; ++i) {
    const auto* child = static_cast<const GumboNode*>(children.data[i]);
    if (!IsHtml(child, GUMBO_TAG_PARAM)) continue;
    const char* name = Attribute(child, "name");
    if (name == nullptr) continue;
    const std::string_view n = Trimmed(name);
    if (EqualsNoCase(n, "movie")) {
      const char* value = Attribute(child, "value");
      // A "movie" parameter without a value gives an empty address; it does not fall back to "src"
      // or data.
      return value == nullptr ? std::string() : std::string(value);
    }
    // Only remembered, since a "movie" parameter further on still takes precedence.
    if (src == nullptr && EqualsNoCase(n, "src")) src = child;
  }
  if (src != nullptr) {
    const char* value = Attribute(src, "value");
    return value == nullptr ? std::string() : std::string(value);
  }
  const char* data = Attribute(object, "data");
  return data == nullptr ? std::string() : std::string(data);
}

}  // namespace

// One object plays all the roles from collection entry to player, and each step of the chain
// returns this same object under another interface or null, as kind_ allows.
class THtmlPage::Element final : public TCollectionItem,
                                 public TElement,
                                 public TObjectElement,
                                 public TControl,
                                 public TFlashPlayer {
 public:
  Element(const THtmlPage* page, const GumboNode* node)
      : page_(page), node_(node), kind_(KindOf(node)) {}

  std::shared_ptr<const TElement> AsElement() const override { return Share<TElement>(); }
  std::shared_ptr<const TObjectElement> AsObjectElement() const override {
    return kind_ == ControlKind::kNotObject ? nullptr : Share<TObjectElement>();
  }
  std::shared_ptr<const TControl> Object() const override {
    return (kind_ == ControlKind::kOther || kind_ == ControlKind::kFlash) ? Share<TControl>()
                                                                          : nullptr;
  }
  std::shared_ptr<const TFlashPlayer> AsFlashPlayer() const override {
    return kind_ == ControlKind::kFlash ? Share<TFlashPlayer>() : nullptr;
  }
  std::string Movie() const override { return MovieOf(node_); }

 private:
  // Shares ownership of the page, which owns the element.
  template <typename T>
  std::shared_ptr<const T> Share() const {
    // The aliasing constructor pairs the page's reference count with a pointer to this element, so
    // no separate allocation is made. page_ itself stays a raw pointer, because a shared one would
    // make the page own itself and never be freed.
    return std::shared_ptr<const T>(page_->shared_from_this(), static_cast<const T*>(this));
  }

  const THtmlPage* page_;
  const GumboNode* node_;
  ControlKind kind_;
};

// std::make_shared needs a public constructor; the Private parameter keeps it for the factories,
// which is what makes shared_from_this usable.
THtmlPage::THtmlPage(Private, std::string location) : location_(std::move(location)) {}

THtmlPage::~THtmlPage() {
  // output_ is still null when Parse threw before the tree was built. The default options fit here
  // because Parse changes only max_errors in its copy, not the allocator.
  if (output_ != nullptr) gumbo_destroy_output(&kGumboDefaultOptions, output_);
}

std::shared_ptr<THtmlPage> THtmlPage::FromBytes(std::string_view bytes, std::string location,
                                                const TMarkupLimits& limits) {
  if (bytes.size() > kMaxPageBytes) {
    throw EScanError(base::FormatText(kPageTooLarge, {std::to_string(kMaxPageBytes >> 20)}),
                     kE_OUTOFMEMORY);
  }
  // text may point into storage, so storage has to live until Parse returns.
  std::string storage;
  const std::string_view text = DecodePage(bytes, storage);
  auto page = std::make_shared<THtmlPage>(Private{}, std::move(location));
  page->Parse(text, limits);
  return page;
}

std::shared_ptr<THtmlPage> THtmlPage::FromText(std::string_view utf8, std::string location,
                                               const TMarkupLimits& limits) {
  if (utf8.size() > kMaxPageBytes) {
    throw EScanError(base::FormatText(kPageTooLarge, {std::to_string(kMaxPageBytes >> 20)}),
                     kE_OUTOFMEMORY);
  }
  auto page = std::make_shared<THtmlPage>(Private{}, std::move(location));
  page->Parse(utf8, limits);
  return page;
}

void THtmlPage::Parse(std::string_view text, const TMarkupLimits& limits) {
  std::string bounded;
  // bounded is declared outside the condition because text may refer to it through the rest of the
  // method.
  if (LimitMarkup(text, limits, bounded)) text = bounded;
  GumboOptions options = kGumboDefaultOptions;
  options.max_errors = 0;  // parse errors are of no use here and cost memory on junk input
  output_ = gumbo_parse_with_options(&options, text.data(), text.size());

  // Every element in document order; walked with an explicit stack, as pages nest deeply.
  // Template contents are a separate fragment, not part of the document.
  elements_.emplace_back(this, nullptr);
  std::vector<const GumboNode*> pending{output_->root};
  while (!pending.empty()) {
    const GumboNode* node = pending.back();
    pending.pop_back();
    if (node->v.element.tag == GUMBO_TAG_UNKNOWN) {
      // Kept now: the node's original text points into the text, which goes away.
      GumboStringPiece name = node->v.element.original_tag;
      // Cuts the original tag down to its name: "<Foo-Bar x=1>" becomes "Foo-Bar", stored as
      // "foo-bar".
      gumbo_tag_from_original_text(&name);
      std::string lower = base::AsciiLowerCase(std::string_view(name.data, name.length));
      // The size before push_back is the position this node is about to get, so this must come
      // before the node is added.
      otherTagNames_.emplace(static_cast<int32_t>(nodes_.size()), std::move(lower));
    }
    nodes_.push_back(node);
    if (IsHtml(node, GUMBO_TAG_OBJECT)) {
      // For the elements html, head, body, object, p the slots are 0, 0, 0, 1, 0, and elements_
      // holds two entries.
      slots_.push_back(static_cast<uint32_t>(elements_.size()));
      elements_.emplace_back(this, node);
    } else {
      slots_.push_back(0);
    }
    // A template node is listed itself, but its children are not walked.
    if (node->type != GUMBO_NODE_ELEMENT) continue;
    const GumboVector& children = node->v.element.children;
    // Pushed last to first, so that the first child is popped first and its whole subtree precedes
    // its siblings. The loop form also handles a length of 0 with an unsigned counter.
    for (unsigned i = children.length; i-- > 0;) {
      const auto* child = static_cast<const GumboNode*>(children.data[i]);
      if (child->type == GUMBO_NODE_ELEMENT || child->type == GUMBO_NODE_TEMPLATE)
        pending.push_back(child);
    }
  }
}

std::shared_ptr<const THtmlDocument> THtmlPage::GetDocument() const {
  return shared_from_this();
}

std::shared_ptr<const TElementCollection> THtmlPage::All() const {
  return shared_from_this();
}

int32_t THtmlPage::Length() const {
  return static_cast<int32_t>(nodes_.size());
}

std::shared_ptr<const TCollectionItem> THtmlPage::Item(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= nodes_.size()) return nullptr;
  // Pointing into elements_ is possible because the vector no longer grows once Parse is done.
  // Elements that are not objects all yield the same address, so pointers cannot tell them apart.
  return std::shared_ptr<const TCollectionItem>(shared_from_this(),
                                                &elements_[slots_[static_cast<size_t>(index)]]);
}

std::string THtmlPage::TagName(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= nodes_.size()) return {};
  // Looked up first, as gumbo has no name of its own for an unknown tag.
  if (const auto it = otherTagNames_.find(index); it != otherTagNames_.end()) return it->second;
  const auto* node = static_cast<const GumboNode*>(nodes_[static_cast<size_t>(index)]);
  return gumbo_normalized_tagname(node->v.element.tag);
}

}  // namespace scan
