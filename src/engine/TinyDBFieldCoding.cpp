// TTinyDBFileIO: decoding the slots of a record in one call.
#include <cstring>

#include "engine/TinyDBFileIO.h"

namespace engine {

// Each slot stays an independent unit: the cipher is back at its
// initialisation vector after every one, as after DecodeField.
void TTinyDBFileIO::DecodeFields(const TSlotCoding* slots, int32_t count) {
  std::lock_guard<std::mutex> guard(codingLock_);
  for (int32_t k = 0; k < count; ++k) {
    const TSlotCoding& slot = slots[k];
    if (slot.Encrypted)
      encryptMgr_.DecodeBuffer(slot.Source, slot.Dest, slot.Size);
    else if (slot.Source != slot.Dest && slot.Size > 0)
      std::memmove(slot.Dest, slot.Source, static_cast<size_t>(slot.Size));
  }
}

}  // namespace engine
