// GOST 28147-89 in simple substitution form with the test parameter S-boxes:
// 64-bit blocks, 32-byte keys (shorter keys are zero-filled).
#pragma once

#include "kit/EncryptBase.h"

namespace kit {

class TEnc_Gost : public TEncrypt {
 public:
  TEnc_Gost();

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
