// The five chaining modes as one template over a cipher's block operations, so that
// each cipher gets them with its block code inlined. Internal to the kit.
#pragma once

#include <cstdint>
#include <cstring>

#include "kit/Coding.h"

namespace kit {

// Runs `size` bytes from `src` to `dst` (which may coincide) in chaining mode `mode`.
// `enc`/`dec` transform one block of B bytes in place. `fb` is the feedback register,
// `scratch` one block of work space, left zero on return.
template <int B, typename Enc, typename Dec>
void RunChain(uint8_t mode, bool encode, uint8_t* fb, uint8_t* scratch, const uint8_t* src,
              uint8_t* dst, int32_t size, Enc&& enc, Dec&& dec) {
  if (mode > 4 || size <= 0) return;
  size_t n = static_cast<size_t>(size);
  uint8_t t[B];
  uint8_t f[B];
  std::memcpy(f, fb, B);
  auto xorBlock = [](uint8_t* out, const uint8_t* a, const uint8_t* b) {
    for (int i = 0; i < B; ++i) out[i] = a[i] ^ b[i];
  };
  // Keystream tail of the block modes: K := E(F), out = in XOR K.
  auto tail = [&](const uint8_t* in, uint8_t* out, size_t len, bool foldIntoFeedback) {
    std::memcpy(scratch, f, B);
    enc(scratch);
    for (size_t i = 0; i < len; ++i) out[i] = in[i] ^ scratch[i];
    if (foldIntoFeedback) xorBlock(f, f, scratch);
  };
  switch (mode) {
    case 0:  // XorChain: the feedback is the running XOR of the cipher blocks.
      if (encode) {
        for (; n >= B; n -= B, src += B, dst += B) {
          std::memcpy(t, src, B);
          xorBlock(t, t, f);
          enc(t);
          xorBlock(f, f, t);
          std::memcpy(dst, t, B);
        }
      } else {
        for (; n >= B; n -= B, src += B, dst += B) {
          uint8_t c[B];
          std::memcpy(c, src, B);
          std::memcpy(t, c, B);
          dec(t);
          xorBlock(t, t, f);
          xorBlock(f, f, c);
          std::memcpy(dst, t, B);
        }
      }
      if (n > 0) tail(src, dst, n, true);
      break;
    case 1:  // CBC; the tail leaves the feedback at the last full cipher block.
      if (encode) {
        for (; n >= B; n -= B, src += B, dst += B) {
          std::memcpy(t, src, B);
          xorBlock(t, t, f);
          enc(t);
          std::memcpy(f, t, B);
          std::memcpy(dst, t, B);
        }
      } else {
        for (; n >= B; n -= B, src += B, dst += B) {
          uint8_t c[B];
          std::memcpy(c, src, B);
          std::memcpy(t, c, B);
          dec(t);
          xorBlock(t, t, f);
          std::memcpy(f, c, B);
          std::memcpy(dst, t, B);
        }
      }
      if (n > 0) tail(src, dst, n, false);
      break;
    case 2:  // CFB8: the cipher byte enters the register.
    case 3:  // OFB8: the keystream byte enters the register.
      for (size_t i = 0; i < n; ++i) {
        std::memcpy(scratch, f, B);
        enc(scratch);
        const uint8_t in = src[i];  // read before an in-place write
        const uint8_t out = in ^ scratch[0];
        const uint8_t entering = mode == 3 ? scratch[0] : (encode ? out : in);
        std::memmove(f, f + 1, B - 1);
        f[B - 1] = entering;
        dst[i] = out;
      }
      break;
    case 4:  // ECB; the tail stays plain.
      for (; n >= B; n -= B, src += B, dst += B) {
        std::memcpy(t, src, B);
        if (encode) {
          enc(t);
        } else {
          dec(t);
        }
        std::memcpy(dst, t, B);
      }
      if (n > 0 && src != dst) std::memmove(dst, src, n);
      break;
  }
  std::memcpy(fb, f, B);
  std::memset(scratch, 0, B);
  SecureWipe(t, B);
}

}  // namespace kit
