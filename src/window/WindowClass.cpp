// Window class names of widgets.
#include "window/WindowClass.h"

#include <QObject>
#include <QVariant>

namespace window {

namespace {
// Keeps a widget's window class name in a property on the object itself, so the name needs no
// separate table.
constexpr const char* kProperty = "windowClassName";
constexpr std::size_t kMaxClassName = 256;
}  // namespace

void SetWindowClassName(QObject* object, const char* className) {
  object->setProperty(kProperty, className);
}

std::string GetClassNameA(const QObject* object) {
  if (object == nullptr) return {};
  const QVariant name = object->property(kProperty);
  // A property that was never set comes back as an invalid QVariant, which selects the fallback.
  std::string result =
      name.isValid() ? name.toString().toStdString() : object->metaObject()->className();
  if (result.size() > kMaxClassName) result.resize(kMaxClassName);
  return result;
}

}  // namespace window
