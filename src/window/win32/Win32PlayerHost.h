// The movie player control hosted in a preview cell: a minimal OLE container of our own (client
// site, in-place site and frame) that creates the control registered as the player, activates it
// in place in a rectangle of the cell and sets its Movie. User-interface thread only.
#pragma once

#include <memory>
#include <string>

#include "window/win32/Win32Ui.h"

struct IOleObject;
struct IOleInPlaceObject;

namespace window::win32 {

inline constexpr const wchar_t* kPlayerProgId = L"ShockwaveFlash.ShockwaveFlash";

class TPlayerHost {
 public:
  // The control playing movie in rect of parent, or null when no player is registered or any
  // step of hosting it fails (what was started is undone; nothing is shown).
  static std::unique_ptr<TPlayerHost> Create(HWND parent, const RECT& rect,
                                             const std::string& movie);
  // Deactivates, closes and releases the control; call it while parent still exists.
  ~TPlayerHost();
  TPlayerHost(const TPlayerHost&) = delete;
  TPlayerHost& operator=(const TPlayerHost&) = delete;

  // The control's own window (right-clicks on it open the movie menu).
  HWND Window() const { return window_; }

 private:
  class TSite;
  TPlayerHost() = default;

  bool comStarted_ = false;
  TSite* site_ = nullptr;
  IOleObject* object_ = nullptr;
  IOleInPlaceObject* inPlace_ = nullptr;
  HWND window_ = nullptr;
};

}  // namespace window::win32
