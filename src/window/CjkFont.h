// The window font "宋体" mapped onto an installed font that has the glyphs of
// the window's Chinese texts, whatever the locale.
#pragma once

#include <QFont>

namespace window {

// Registers the family substitutions once; call before creating widgets.
void InstallFontSubstitutions();
// "宋体" at 12 pixels, after InstallFontSubstitutions.
QFont WindowFont();

}  // namespace window
