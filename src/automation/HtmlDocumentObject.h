// A parsed page offered the way a browser offers its document: as an automation object with
// the HTML document interface, its element collection, elements, object elements, embedded
// Flash players and location. Used by the host that plays the browser's part.
#pragma once

#include <memory>

#include "platform/ComHtmlDocument.h"
#include "scan/DocumentModel.h"

namespace automation {

// The document object over a document model; the model must not change while it is used.
platform::ComPtr<platform::IDispatch> CreateHtmlDocumentObject(
    std::shared_ptr<const scan::THtmlDocument> document);

}  // namespace automation
