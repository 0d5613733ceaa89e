// Running the native Flash list window from a script instead of a person: the category steps,
// ticking items, a picture of the window, Save. Used by the module's hosts and the tests.
#pragma once

#include <string>

#include "window/WindowScriptOptions.h"

namespace window::win32 {

class TFormShowAllSwf;

// Ticks "all" items or the 1-based item numbers of spec ("1,3"). Raises
// std::invalid_argument for anything else or a number out of range.
void TickItems(TFormShowAllSwf& form, const std::string& spec);

// The window's category tree as "text=id" lines, indented two blanks per level.
std::string DumpCategoryTree(TFormShowAllSwf& form);

// The window's client area as it shows on screen, saved as a 24-bit BMP file; false when it
// cannot be written.
bool SaveScreenshot(TFormShowAllSwf& form, const std::string& path);

// Applies the script to a built window: the category steps, ticks, then (unattended) shows it,
// lets the previews load for at most waitMs, writes the screenshot and presses Save; otherwise
// runs it modally. Returns ShowModal's result or 0. Raises std::invalid_argument for an id no node
// carries; a screenshot that cannot be written raises std::runtime_error after Save.
int RunWindowScript(TFormShowAllSwf& form, const window::TWindowScript& script, int settleMs = 300);

}  // namespace window::win32
