// TTinyDBFileIO: decoding the slots of a record in one call.
#include <cstring>

#include "engine/TinyDBFileIO.h"

namespace engine {

// Each slot stays an independent unit: it is deciphered (enciphered) from the
// cipher's initialisation vector, as by DecodeField (EncodeField). All
// enciphered slots go to the cipher in one call, which can work on several of
// them at once.
void TTinyDBFileIO::CodeFields(const TSlotCoding* slots, int32_t count, bool encode) {
  std::lock_guard<std::mutex> guard(codingLock_);
  codingUnits_.clear();
  for (int32_t k = 0; k < count; ++k) {
    const TSlotCoding& slot = slots[k];
    if (slot.Encrypted)
      codingUnits_.push_back({slot.Source, slot.Dest, slot.Size});
    else if (slot.Source != slot.Dest && slot.Size > 0)
      std::memmove(slot.Dest, slot.Source, static_cast<size_t>(slot.Size));
  }
  if (codingUnits_.empty()) return;
  const auto units = static_cast<int32_t>(codingUnits_.size());
  if (encode)
    encryptMgr_.EncodeBuffers(codingUnits_.data(), units);
  else
    encryptMgr_.DecodeBuffers(codingUnits_.data(), units);
}

void TTinyDBFileIO::DecodeFields(const TSlotCoding* slots, int32_t count) {
  CodeFields(slots, count, false);
}

void TTinyDBFileIO::EncodeFields(const TSlotCoding* slots, int32_t count) {
  CodeFields(slots, count, true);
}

}  // namespace engine
