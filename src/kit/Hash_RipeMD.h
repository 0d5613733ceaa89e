// RIPEMD-160 on the MD4 block buffering.
#pragma once

#include "kit/Hash_MD.h"

namespace kit {

class THash_RipeMD160 : public THash_MD4 {
 public:
  static const THashClass& Class();
  const THashClass& ClassType() const override { return Class(); }

  void TransformBlock(const uint8_t* block) override;

 protected:
  void TransformBlocks(const uint8_t* data, int32_t count) override;
};

}  // namespace kit
