// Running the Flash list window from a script instead of a person: tick
// items, grab the window to a PNG, press Save. Used by the host programs.
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace window {

class TFormShowAllSwf;

struct TWindowScript {
  std::string Tick;        // "" (none), "all" or 1-based numbers "1,3"
  bool Save = false;       // press Save after ticking
  std::string Screenshot;  // PNG file to write once the previews have loaded
  // True when the window runs on its own, without waiting for a person.
  bool Unattended() const { return Save || !Screenshot.empty(); }
};

// Splits the options --tick SPEC, --save and --screenshot FILE from the other
// arguments (returned in order). Raises std::invalid_argument for an option
// without its value or an unknown option.
std::vector<std::string> ParseWindowScript(const std::vector<std::string>& args,
                                           TWindowScript& script);

// Ticks "all" items or the 1-based item numbers of spec ("1,3"). Raises
// std::invalid_argument for anything else or a number out of range.
void TickItems(TFormShowAllSwf& form, const std::string& spec);

// The widget as it appears on screen, saved as PNG; false when it cannot be written.
bool SaveScreenshot(QWidget& widget, const std::string& path);

// Applies the script to a built window: ticks, then (unattended) shows it,
// lets the previews load for at most waitMs, writes the screenshot and
// presses Save; otherwise runs it modally. Returns ShowModal's result or 0.
// A screenshot that cannot be written raises std::runtime_error after Save.
int RunWindowScript(TFormShowAllSwf& form, const TWindowScript& script, int waitMs = 3000);

}  // namespace window
