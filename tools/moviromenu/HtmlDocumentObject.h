// A parsed page offered the way a browser offers its document: as an automation object with
// the HTML document interface, its element collection, elements, object elements, embedded
// Flash players and location. Used by the host that plays the browser's part.
#pragma once

#include <memory>

#include "com/HtmlDocument.h"
#include "scan/DocumentModel.h"

namespace host {

// An automation object that offers nothing beyond IDispatch (a plain script object).
com::ComPtr<com::IDispatch> CreatePlainObject();

// The document object over a document model; the model must not change while it is used.
com::ComPtr<com::IDispatch> CreateHtmlDocumentObject(
    std::shared_ptr<const scan::THtmlDocument> document);

}  // namespace host
