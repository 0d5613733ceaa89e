// What the ListFlash methods need from the rest of the module, behind narrow interfaces so that
// the methods can run with the real page scanner, companion link and window, or with doubles.
// Everything here runs on the thread that made the automation call.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "com/Automation.h"
#include "scan/FlashUrls.h"

namespace automation {

// One Flash list window of a call: filled, built, shown modally; destroying it closes it.
class FlashListWindow {
 public:
  virtual ~FlashListWindow() = default;
  // Copies the URLs, in order, into the window's hidden list.
  virtual void SetFlashsInWeb(const std::vector<std::string>& urls) = 0;
  virtual void BuildFlashItems() = 0;
  // Returns when the user (or a script driving an offscreen window) has closed it.
  virtual void ShowModal() = 0;
};

class ListFlashServices {
 public:
  virtual ~ListFlashServices() = default;
  // Starts the companion application when it is not running; true when it started it.
  virtual bool StartCompanionIfNeeded() = 0;
  // Appends the page's movie URLs that the list does not hold yet. Raises when the object is
  // not an HTML document or a browser call fails (entries appended before stay).
  virtual void ScanDocument(com::IDispatch* document, scan::TFlashUrls& urls) = 0;
  virtual std::unique_ptr<FlashListWindow> CreateFlashListWindow() = 0;
  // Shows a short notice to the user; returns at once.
  virtual void LogEvent(const std::string& text) = 0;
};

}  // namespace automation
