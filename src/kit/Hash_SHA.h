// SHA-0 (the 1993 Secure Hash Algorithm, without the schedule rotation of SHA-1),
// the digest behind password check texts and cipher keys.
#pragma once

#include "kit/Hash_RipeMD.h"

namespace kit {

class THash_SHA : public THash_RipeMD160 {
 public:
  static const THashClass& Class();
  const THashClass& ClassType() const override { return Class(); }

  void Final() override;
  void TransformBlock(const uint8_t* block) override;

 protected:
  void TransformBlocks(const uint8_t* data, int32_t count) override;
};

}  // namespace kit
