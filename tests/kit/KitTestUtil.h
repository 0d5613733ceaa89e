// Helpers shared by the kit tests: hex parsing and digesting a message in one call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/HashBase.h"

namespace kit::test {

inline std::vector<uint8_t> FromHex(std::string_view hex) {
  std::vector<uint8_t> out;
  auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<uint8_t>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
  return out;
}

inline std::string Hex(const std::vector<uint8_t>& bytes) {
  return BytesToHex(bytes.data(), static_cast<int32_t>(bytes.size()));
}

// Hex digest of `message` fed to a fresh object of `cls` in one Update.
inline std::string HexDigest(const THashClass& cls, std::string_view message) {
  auto hash = cls.Create();
  hash->Init();
  hash->Update(message.data(), static_cast<int32_t>(message.size()));
  hash->Final();
  return hash->DigestText(16);
}

}  // namespace kit::test
