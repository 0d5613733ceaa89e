// The movie scan: every Flash movie of a document, made absolute, appended once to a list.
#pragma once

#include "scan/DocumentModel.h"
#include "scan/FlashUrls.h"

namespace scan {

// Appends the absolute address of each Flash movie of the document, in document order,
// unless the list already holds it (compared without regard to letter case). Raises
// EScanError when the source is not an HTML document, an element offers no element
// interface, or a document call fails; entries appended before the error stay.
void ScanDocument(const TDocumentSource& document, TFlashUrls& list);

}  // namespace scan
