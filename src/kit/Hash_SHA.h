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

// The compression paths. Normally the fastest the processor supports is used; tests
// select each one in turn to check that they agree.
enum class SHA0Path { Fastest, Portable, SSE2, AVX2 };
// Makes every THash_SHA of the process use `path`; false (and no change) when the
// processor or the build lacks it.
bool SelectSHA0Path(SHA0Path path);

}  // namespace kit
