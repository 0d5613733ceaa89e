// Text rules of the value objects.
#include "store/valueObject.h"

namespace store {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  return text;
}

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool IsReservedCategoryName(std::string_view name) {
  const std::string n = AsciiLower(Trimmed(name));
  return n == "downloading" || n == "downloaded" || n == "deleted";
}

}  // namespace store
