// Blowfish: 64-bit blocks, keys of 1 to 56 bytes.
#pragma once

#include "kit/EncryptBase.h"

namespace kit {

class TEnc_Blowfish : public TEncrypt {
 public:
  TEnc_Blowfish();

  static const TEncryptClass& Class();
  const TEncryptClass& ClassType() const override { return Class(); }

  void EncodeBlock(uint8_t* block) override;
  void DecodeBlock(uint8_t* block) override;
  // A key of zero bytes leaves the initial P-array as it is.
  void Init(const void* key, int32_t size, const void* vector) override;

 protected:
  void CodeBuffer(const uint8_t* source, uint8_t* dest, int32_t size, bool encode) override;
  void DecodeUnits(const TCodingUnit* units, int32_t count) override;
  void EncodeUnits(const TCodingUnit* units, int32_t count) override;
};

}  // namespace kit
