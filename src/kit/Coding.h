// Byte-order names, rotations and key wiping shared by the kit's digests and ciphers.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "base/Coding.h"

namespace kit {

// The tree's one byte-order coding, under the names the kit's code uses.
inline uint32_t LoadLE32(const uint8_t* p) {
  return base::DecodeFixed32(p);
}
inline uint32_t LoadBE32(const uint8_t* p) {
  return base::DecodeBigEndian32(p);
}
inline void StoreLE32(uint8_t* p, uint32_t v) {
  base::EncodeFixed32(p, v);
}
inline void StoreBE32(uint8_t* p, uint32_t v) {
  base::EncodeBigEndian32(p, v);
}

inline uint32_t Rol32(uint32_t x, int n) {
  return std::rotl(x, n);
}
inline uint32_t Ror32(uint32_t x, int n) {
  return std::rotr(x, n);
}

// Overwrites key material or digests so that the compiler cannot drop the store
// as dead before the memory is released.
inline void SecureWipe(void* p, size_t n, uint8_t value = 0) {
  if (n == 0) return;
  std::memset(p, value, n);
  asm volatile("" : : "r"(p) : "memory");
}

// Calls f(std::integral_constant<int, I>) for I = 0..N-1, unrolled at compile time, so
// that round bodies see their index, shifts and message word as constants.
template <typename F, int... I>
inline __attribute__((always_inline)) void UnrollImpl(F&& f, std::integer_sequence<int, I...>) {
  (f(std::integral_constant<int, I>{}), ...);
}

template <int N, typename F>
inline __attribute__((always_inline)) void Unroll(F&& f) {
  UnrollImpl(std::forward<F>(f), std::make_integer_sequence<int, N>{});
}

}  // namespace kit
