// What whoever opens the Flash list window hands it, free of any widget toolkit, so that the
// module can open the window of either system's toolkit with the same services.
#pragma once

#include <functional>
#include <string>

#include "window/WindowServices.h"

namespace platform {
class WindowMessages;
}

namespace store {
class ICategorySource;
}

namespace window {

class TWindowUtil;

// The check box caption of a movie URL.
using FileNameFunction = std::function<std::string(const std::string& url)>;

// What the window is given by whoever opens it.
struct TFormShowAllSwfServices {
  IDesktop* Desktop = nullptr;                   // required
  ICompanionPort* Companion = nullptr;           // required
  platform::WindowMessages* Messages = nullptr;  // optional: the refresh endpoint and "ref1"
  FileNameFunction FileName;  // check box captions; default: TUrlHelper::GetFileName
  // optional: the categories of the collection database; without it the tree keeps its
  // design-time nodes.
  store::ICategorySource* Categories = nullptr;
  // optional: the module's editor opener; without it the window keeps one of its own.
  TWindowUtil* WindowUtil = nullptr;
};

// The window class the window is opened under, so that any sender can post "ref1" to it.
inline constexpr const char* kFormWindowClass = "TFormShowAllSwf";

}  // namespace window
