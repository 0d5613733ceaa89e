// MD4 and the block buffering that RIPEMD-160 and SHA-0 inherit from it.
#pragma once

#include <cstdint>

#include "kit/HashBase.h"

namespace kit {

class THash_MD4 : public THash {
 public:
  THash_MD4() = default;
  ~THash_MD4() override;

  static const THashClass& Class();
  const THashClass& ClassType() const override { return Class(); }

  void Init() override;
  // Sizes of zero or below are ignored.
  void Update(const void* data, int32_t size) override;
  void Final() override;
  uint8_t* DigestBytes() override { return reinterpret_cast<uint8_t*>(state_); }

  // Compresses one 64-byte block into the state.
  virtual void TransformBlock(const uint8_t* block);

 protected:
  // Compresses `count` consecutive blocks; overridden to avoid a call per block.
  virtual void TransformBlocks(const uint8_t* data, int32_t count);
  // Pads the message and runs the last block(s); the length goes in little-endian
  // or big-endian. The state is left as words in host order.
  void PadAndFinish(bool bigEndianLength);
  // Rewrites the state words so that their bytes read as the digest.
  void StoreStateWords(bool bigEndian);

  int32_t count_ = 0;
  uint8_t buffer_[64] = {};
  uint32_t state_[5] = {};
};

}  // namespace kit
