// Running the Flash list window from a script instead of a person: tick
// items, grab the window to a PNG, press Save. Used by the host programs.
#pragma once

#include <string>
#include <vector>

#include "window/WindowScriptOptions.h"

class QWidget;

namespace window {

class TFormShowAllSwf;

// Ticks "all" items or the 1-based item numbers of spec ("1,3"). Raises
// std::invalid_argument for anything else or a number out of range.
void TickItems(TFormShowAllSwf& form, const std::string& spec);

// The window's category tree as "text=id" lines, indented two blanks per level.
std::string DumpCategoryTree(TFormShowAllSwf& form);

// The widget as it appears on screen, saved as PNG; false when it cannot be written.
bool SaveScreenshot(QWidget& widget, const std::string& path);

// Applies the script to a built window: the category steps, ticks, then
// (unattended) shows it, lets the previews load for at most waitMs, writes the
// screenshot and presses Save; otherwise runs it modally. Returns ShowModal's
// result or 0. Raises std::invalid_argument for an id no node carries; a
// screenshot that cannot be written raises std::runtime_error after Save.
int RunWindowScript(TFormShowAllSwf& form, const TWindowScript& script, int waitMs = 3000);

}  // namespace window
