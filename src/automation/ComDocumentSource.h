// The movie scan's document model over the browser's document object: the automation object a
// page hands in is asked for the HTML document interface, and each model operation is one call
// of the browser's interfaces. A failing call raises scan::EScanError with its result code.
#pragma once

#include "com/Automation.h"
#include "scan/DocumentModel.h"

namespace automation {

class ComDocumentSource : public scan::TDocumentSource {
 public:
  // Holds a reference to object (which may be null: then it is no document).
  explicit ComDocumentSource(com::IDispatch* object);
  // Null when the object does not offer IHTMLDocument2.
  std::shared_ptr<const scan::THtmlDocument> GetDocument() const override;

 private:
  com::ComPtr<com::IDispatch> object_;
};

}  // namespace automation
