// XOR32 and CRC-32. The CRC runs on zlib's crc32, which computes the same standard
// CRC (reflected polynomial EDB88320) with a fast table-driven loop.
#include "kit/Hash_CheckSum.h"

#include <algorithm>

#include <zlib.h>

#include "kit/Coding.h"

namespace kit {

namespace {

// XOR32 and CRC-32 of "abc".
const uint8_t kXOR32Reference[4] = {0x42, 0x2f, 0x0c, 0x00};
const uint8_t kCRC32Reference[4] = {0xc2, 0x41, 0x24, 0x35};

std::unique_ptr<THash> CreateXOR32() {
  return std::make_unique<THash_XOR32>();
}
std::unique_ptr<THash> CreateCRC32() {
  return std::make_unique<THash_CRC32>();
}

const THashClass kXOR32Class{"THash_XOR32", 4, kXOR32Reference, &CreateXOR32};
const THashClass kCRC32Class{"THash_CRC32", 4, kCRC32Reference, &CreateCRC32};

}  // namespace

uint32_t Crc32Update(uint32_t crc, const void* data, int32_t size) {
  if (data == nullptr || size <= 0) return crc;
  // zlib's crc32 takes and returns the complemented register.
  return ~static_cast<uint32_t>(
      crc32(~crc & 0xFFFFFFFFu, static_cast<const Bytef*>(data), static_cast<uInt>(size)));
}

const THashClass& THash_XOR32::Class() {
  return kXOR32Class;
}
uint32_t Crc32(const void* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  const auto* bytes = static_cast<const uint8_t*>(data);
  // In pieces a signed 32-bit size can hold.
  while (size > 0) {
    const auto piece = static_cast<int32_t>(std::min<size_t>(size, 1u << 30));
    crc = Crc32Update(crc, bytes, piece);
    bytes += piece;
    size -= static_cast<size_t>(piece);
  }
  return ~crc;
}

const THashClass& THash_CRC32::Class() {
  return kCRC32Class;
}

THash_XOR32::~THash_XOR32() {
  SecureWipe(&value_, sizeof value_);
  SecureWipe(digest_, sizeof digest_);
}

void THash_XOR32::Update(const void* data, int32_t size) {
  if (size <= 0) return;
  const auto* p = static_cast<const uint8_t*>(data);
  if (size & 1) {
    const uint32_t second = size > 1 ? p[1] : 0;
    value_ ^= p[0] | (second << 8);
    p += 1;
  }
  for (int32_t i = size / 2; i > 0; --i, p += 2) {
    value_ = Rol32(value_, 5) ^ (uint32_t{p[0]} | (uint32_t{p[1]} << 8));
  }
}

uint8_t* THash_XOR32::DigestBytes() {
  StoreLE32(digest_, value_);
  return digest_;
}

void THash_CRC32::Update(const void* data, int32_t size) {
  value_ = Crc32Update(value_, data, size);
}

}  // namespace kit
