// The kit's Twofish variant: 128-bit blocks, keys padded to 16, 24 or 32 bytes; odd
// subkeys use B shifted right by one and there are 15 cycles of two rounds.
#pragma once

#include "kit/EncryptBase.h"

namespace kit {

class TEnc_Twofish : public TEncrypt {
 public:
  TEnc_Twofish();

  static const TEncryptClass& Class();
  const TEncryptClass& ClassType() const override { return Class(); }

  void EncodeBlock(uint8_t* block) override;
  void DecodeBlock(uint8_t* block) override;
  void Init(const void* key, int32_t size, const void* vector) override;

 protected:
  void CodeBuffer(const uint8_t* source, uint8_t* dest, int32_t size, bool encode) override;
  void DecodeUnits(const TCodingUnit* units, int32_t count) override;
  void EncodeUnits(const TCodingUnit* units, int32_t count) override;
};

}  // namespace kit
