// Font family substitutions for the window font.
#include "window/CjkFont.h"

#include <QStringList>

namespace window {

void InstallFontSubstitutions() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // Simplified-Chinese families of the common free font packages, preferred first.
  const QStringList families{
      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
      QStringLiteral("Noto Serif CJK SC"),   QStringLiteral("WenQuanYi Zen Hei"),
      QStringLiteral("AR PL UMing CN"),      QStringLiteral("Droid Sans Fallback")};
  QFont::insertSubstitutions(QStringLiteral("宋体"), families);
  QFont::insertSubstitutions(QStringLiteral("SimSun"), families);
}

QFont WindowFont() {
  InstallFontSubstitutions();
  QFont font(QStringLiteral("宋体"));
  font.setPixelSize(12);
  return font;
}

}  // namespace window
