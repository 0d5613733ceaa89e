// Fixed-width integer coding for every byte layout of the tree (the database file, the window
// message frames, the add-download record, the cipher kit's blocks): explicit little- and
// big-endian stores and loads through memcpy, so unaligned buffers are fine. Pure functions.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace base {

inline uint16_t ByteSwap(uint16_t v) {
  return __builtin_bswap16(v);
}
inline uint32_t ByteSwap(uint32_t v) {
  return __builtin_bswap32(v);
}
inline uint64_t ByteSwap(uint64_t v) {
  return __builtin_bswap64(v);
}

// The value of a word stored in (or to be stored in) that byte order.
template <class T>
inline T FromLittleEndian(T v) {
  if constexpr (std::endian::native == std::endian::big) v = ByteSwap(v);
  return v;
}
template <class T>
inline T FromBigEndian(T v) {
  if constexpr (std::endian::native == std::endian::little) v = ByteSwap(v);
  return v;
}

inline void EncodeFixed16(uint8_t* dst, uint16_t v) {
  v = FromLittleEndian(v);
  std::memcpy(dst, &v, 2);
}
inline void EncodeFixed32(uint8_t* dst, uint32_t v) {
  v = FromLittleEndian(v);
  std::memcpy(dst, &v, 4);
}
inline void EncodeFixed64(uint8_t* dst, uint64_t v) {
  v = FromLittleEndian(v);
  std::memcpy(dst, &v, 8);
}
inline uint16_t DecodeFixed16(const uint8_t* src) {
  uint16_t v;
  std::memcpy(&v, src, 2);
  return FromLittleEndian(v);
}
inline uint32_t DecodeFixed32(const uint8_t* src) {
  uint32_t v;
  std::memcpy(&v, src, 4);
  return FromLittleEndian(v);
}
inline uint64_t DecodeFixed64(const uint8_t* src) {
  uint64_t v;
  std::memcpy(&v, src, 8);
  return FromLittleEndian(v);
}

// Big-endian words, for the digests and ciphers defined that way.
inline void EncodeBigEndian32(uint8_t* dst, uint32_t v) {
  v = FromBigEndian(v);
  std::memcpy(dst, &v, 4);
}
inline uint32_t DecodeBigEndian32(const uint8_t* src) {
  uint32_t v;
  std::memcpy(&v, src, 4);
  return FromBigEndian(v);
}

}  // namespace base
