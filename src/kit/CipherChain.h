// The five chaining modes as one template over a cipher's block operations, so that
// each cipher gets them with its block code inlined. Internal to the kit.
//
// A cipher describes its block as `Words` 32-bit words: Load/Store convert between
// the block's bytes and the words in the cipher's own byte order, Enc/Dec transform
// the words. XOR commutes with that conversion, so the feedback register is kept as
// words in registers across a whole buffer instead of going through memory per block.
#pragma once

#include <cstdint>
#include <cstring>

#include "kit/Coding.h"

namespace kit {

template <typename Cipher>
void RunChain(const Cipher& cipher, uint8_t mode, bool encode, uint8_t* fb, uint8_t* scratch,
              const uint8_t* src, uint8_t* dst, int32_t size) {
  constexpr int W = Cipher::kWords;
  constexpr size_t B = 4 * W;
  if (mode > 4 || size <= 0) return;
  size_t n = static_cast<size_t>(size);
  uint32_t f[W], t[W], c[W];
  cipher.Load(fb, f);
  // Keystream tail of the block modes: K := E(F), out = in XOR K.
  auto tail = [&](bool foldIntoFeedback) {
    uint32_t k[W];
    for (int i = 0; i < W; ++i) k[i] = f[i];
    cipher.Enc(k);
    cipher.Store(scratch, k);
    for (size_t i = 0; i < n; ++i) dst[i] = src[i] ^ scratch[i];
    if (foldIntoFeedback)
      for (int i = 0; i < W; ++i) f[i] ^= k[i];
  };
  switch (mode) {
    case 0:  // XorChain: the feedback is the running XOR of the cipher blocks.
      if (encode) {
        // The next input is P' ^ F ^ C: P' ^ F is formed while the block cipher still
        // works on C, so only one XOR sits between two encipherments.
        if (n >= B) {
          cipher.Load(src, t);
          for (int i = 0; i < W; ++i) t[i] ^= f[i];
        }
        for (; n >= B; n -= B, src += B, dst += B) {
          uint32_t next[W] = {};
          const bool more = n >= 2 * B;
          if (more) {
            cipher.Load(src + B, next);
            for (int i = 0; i < W; ++i) next[i] ^= f[i];
          }
          cipher.Enc(t);
          for (int i = 0; i < W; ++i) f[i] ^= t[i];
          cipher.Store(dst, t);
          if (more)
            for (int i = 0; i < W; ++i) t[i] ^= next[i];
        }
      } else {
        for (; n >= B; n -= B, src += B, dst += B) {
          cipher.Load(src, c);
          for (int i = 0; i < W; ++i) t[i] = c[i];
          cipher.Dec(t);
          for (int i = 0; i < W; ++i) {
            t[i] ^= f[i];
            f[i] ^= c[i];
          }
          cipher.Store(dst, t);
        }
      }
      if (n > 0) tail(true);
      break;
    case 1:  // CBC; a tail leaves the feedback at the last full cipher block.
      if (encode) {
        for (; n >= B; n -= B, src += B, dst += B) {
          cipher.Load(src, t);
          for (int i = 0; i < W; ++i) t[i] ^= f[i];
          cipher.Enc(t);
          for (int i = 0; i < W; ++i) f[i] = t[i];
          cipher.Store(dst, t);
        }
      } else {
        for (; n >= B; n -= B, src += B, dst += B) {
          cipher.Load(src, c);
          for (int i = 0; i < W; ++i) t[i] = c[i];
          cipher.Dec(t);
          for (int i = 0; i < W; ++i) {
            t[i] ^= f[i];
            f[i] = c[i];
          }
          cipher.Store(dst, t);
        }
      }
      if (n > 0) tail(false);
      break;
    case 2:  // CFB8: the cipher byte enters the register.
    case 3:  // OFB8: the keystream byte enters the register.
    {
      uint8_t reg[B];
      cipher.Store(reg, f);
      for (size_t i = 0; i < n; ++i) {
        cipher.Load(reg, t);
        cipher.Enc(t);
        cipher.Store(scratch, t);
        const uint8_t in = src[i];  // read before an in-place write
        const uint8_t out = in ^ scratch[0];
        std::memmove(reg, reg + 1, B - 1);
        reg[B - 1] = mode == 3 ? scratch[0] : (encode ? out : in);
        dst[i] = out;
      }
      cipher.Load(reg, f);
      break;
    }
    case 4:  // ECB; the tail stays plain.
      for (; n >= B; n -= B, src += B, dst += B) {
        cipher.Load(src, t);
        if (encode) {
          cipher.Enc(t);
        } else {
          cipher.Dec(t);
        }
        cipher.Store(dst, t);
      }
      if (n > 0 && src != dst) std::memmove(dst, src, n);
      break;
  }
  cipher.Store(fb, f);
  // The working words stay in registers; only the owned scratch block is cleared.
  std::memset(scratch, 0, B);
}

// Adapts block operations on bytes (such as a cipher's virtual EncodeBlock) to
// RunChain, for ciphers without an inlined copy of the modes.
template <int Bytes, typename E, typename D>
struct ByteBlockCipher {
  static constexpr int kWords = Bytes / 4;
  E enc;
  D dec;
  void Load(const uint8_t* p, uint32_t* w) const { std::memcpy(w, p, Bytes); }
  void Store(uint8_t* p, const uint32_t* w) const { std::memcpy(p, w, Bytes); }
  void Enc(uint32_t* w) const { Apply(enc, w); }
  void Dec(uint32_t* w) const { Apply(dec, w); }

 private:
  template <typename F>
  static void Apply(const F& f, uint32_t* w) {
    uint8_t b[Bytes];
    std::memcpy(b, w, Bytes);
    f(b);
    std::memcpy(w, b, Bytes);
  }
};

}  // namespace kit
