// The window class name of a widget: what the right-button hook checks to tell
// a movie player from other controls.
#pragma once

#include <string>

class QObject;

namespace window {

void SetWindowClassName(QObject* object, const char* className);
// The class name given with SetWindowClassName, else the widget's own class
// name (at most 256 characters); "" for no object.
std::string GetClassNameA(const QObject* object);

}  // namespace window
