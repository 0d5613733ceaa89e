// Checksums: the kit's own XOR32 and the standard CRC-32.
#pragma once

#include <cstdint>

#include "kit/HashBase.h"

namespace kit {

// CRC-32 register after processing `size` bytes (no pre- or post-inversion: the
// caller starts with FFFFFFFF and complements at the end). Null data or a size of
// zero or below returns `crc` unchanged.
uint32_t Crc32Update(uint32_t crc, const void* data, int32_t size);

// The CRC-32 of size bytes (pre- and post-inverted: "123456789" gives CBF43926); the one
// checksum of whole buffers for the tree.
uint32_t Crc32(const void* data, size_t size);

class THash_XOR32 : public THash {
 public:
  THash_XOR32() = default;
  ~THash_XOR32() override;

  static const THashClass& Class();
  const THashClass& ClassType() const override { return Class(); }

  void Init() override { value_ = 0; }
  // An odd size XORs the word at bytes 0 and 1 first; for a one-byte input the
  // missing second byte counts as zero.
  void Update(const void* data, int32_t size) override;
  uint8_t* DigestBytes() override;
  uint32_t Value() const { return value_; }

 protected:
  uint32_t value_ = 0;
  uint8_t digest_[4] = {};
};

class THash_CRC32 : public THash_XOR32 {
 public:
  static const THashClass& Class();
  const THashClass& ClassType() const override { return Class(); }

  void Init() override { value_ = 0xFFFFFFFFu; }
  void Update(const void* data, int32_t size) override;
  void Final() override { value_ = ~value_; }
};

}  // namespace kit
