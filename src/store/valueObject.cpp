// Text rules of the value objects.
#include "store/valueObject.h"

#include "base/Text.h"

namespace store {

bool IsReservedCategoryName(std::string_view name) {
  const std::string n = base::AsciiLowerCase(base::Trimmed(name));
  return n == "downloading" || n == "downloaded" || n == "deleted";
}

}  // namespace store
