// TSlotCoding: one stored non-blob slot to code, so that the slots of a record
// can be handed to the coding in one call.
#pragma once

#include <cstdint>

namespace engine {

// Size bytes from Source to Dest (which may be the same memory): deciphered (or
// enciphered) as one independent unit when Encrypted, else copied.
struct TSlotCoding {
  const void* Source = nullptr;
  void* Dest = nullptr;
  int32_t Size = 0;
  bool Encrypted = false;
};

}  // namespace engine
