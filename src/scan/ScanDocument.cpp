// The movie scan over the document model.
#include "scan/ScanDocument.h"

#include <string>

#include "base/Text.h"
#include "scan/Messages.h"
#include "scan/ScanError.h"
#include "scan/UrlHelper.h"

namespace scan {

void ScanDocument(const TDocumentSource& document, TFlashUrls& list) {
  const std::shared_ptr<const THtmlDocument> doc = document.GetDocument();
  if (!doc) throw EScanError(std::string(kNotAnHtmlDocument), kE_NOINTERFACE);
  const std::shared_ptr<const TElementCollection> all = doc->All();
  if (!all) throw EScanError(std::string(kNoElementCollection), kE_FAIL);
  // Read once, so entries added during the scan are not visited; if the collection shrinks, a null
  // item ends the scan with the error below.
  const int32_t count = all->Length();
  for (int32_t i = 0; i < count; ++i) {
    const std::shared_ptr<const TCollectionItem> item = all->Item(i);
    const std::shared_ptr<const TElement> element = item ? item->AsElement() : nullptr;
    if (!element) {
      throw EScanError(base::FormatText(kEntryNotAnElement, {std::to_string(i)}), kE_NOINTERFACE);
    }
    const std::shared_ptr<const TObjectElement> object = element->AsObjectElement();
    // From here on a null answer is an ordinary case and skips the entry, whereas a missing
    // element interface above stops the whole scan.
    if (!object) continue;
    const std::shared_ptr<const TControl> control = object->Object();
    if (!control) continue;
    const std::shared_ptr<const TFlashPlayer> player = control->AsFlashPlayer();
    if (!player) continue;
    const std::string movie = player->Movie();
    // The page address is read afresh for every movie, as a script may have moved the page.
    std::string absolute = ResolveMovieUrl(doc->Location(), movie);
    if (!list.Contains(absolute)) list.Add(std::move(absolute));
  }
}

}  // namespace scan
