// The conversion error: a number or date text that cannot be converted.
#pragma once

#include <stdexcept>
#include <string>

namespace engine {

class EConvertError : public std::runtime_error {
 public:
  explicit EConvertError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace engine
