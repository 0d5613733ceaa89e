// The five chaining modes as one template over a cipher's block operations, so that
// each cipher gets them with its block code inlined. Internal to the kit.
//
// A cipher describes its block as `Words` 32-bit words: Load/Store convert between
// the block's bytes and the words in the cipher's own byte order, Enc/Dec transform
// the words. XOR commutes with that conversion, so the feedback register is kept as
// words in registers across a whole buffer instead of going through memory per block.
//
// Deciphering in modes 0, 1 and 4 needs D(C) of every cipher block, and each of those
// depends on its own cipher block alone (the feedback is a plain XOR of cipher blocks).
// So full blocks are deciphered `kLanes` at a time: a cipher's DecLanes<L> runs L
// independent blocks through its rounds side by side, which hides the latency of the
// table lookups that a single block waits on round after round. Encipherment in the
// chained modes stays one block at a time; each block needs the one before it.
#pragma once

#include <cstdint>
#include <cstring>

#include "kit/Coding.h"
#include "kit/EncryptBase.h"

namespace kit {

// Runs f.template operator()<L>() for the L = count (1..Max) known at compile time.
template <int Max, typename F>
inline __attribute__((always_inline)) void WithLaneCount(int count, F&& f) {
  if constexpr (Max >= 1) {
    if (count == Max) {
      f.template operator()<Max>();
      return;
    }
    WithLaneCount<Max - 1>(count, static_cast<F&&>(f));
  }
}

// Deciphers `count` (<= kLanes) consecutive full blocks of a mode 0, 1 or 4 chain; all
// cipher blocks are read before any plaintext is written, so in place is fine.
template <int L, typename Cipher>
inline __attribute__((always_inline)) void DecipherGroup(const Cipher& cipher, uint8_t mode,
                                                         uint32_t* f, const uint8_t* src,
                                                         uint8_t* dst) {
  constexpr int W = Cipher::kWords;
  constexpr size_t B = 4 * W;
  uint32_t c[L][W], t[L][W];
  for (int j = 0; j < L; ++j) {
    cipher.Load(src + j * B, c[j]);
    for (int i = 0; i < W; ++i) t[j][i] = c[j][i];
  }
  cipher.template DecLanes<L>(t);
  for (int j = 0; j < L; ++j) {
    if (mode == 0) {
      for (int i = 0; i < W; ++i) {
        t[j][i] ^= f[i];
        f[i] ^= c[j][i];
      }
    } else if (mode == 1) {
      for (int i = 0; i < W; ++i) {
        t[j][i] ^= f[i];
        f[i] = c[j][i];
      }
    }
    cipher.Store(dst + j * B, t[j]);
  }
}

// All full blocks of a mode 0, 1 or 4 chain; returns the number of bytes done.
template <typename Cipher>
inline size_t DecipherBlocks(const Cipher cipher, uint8_t mode, uint32_t* f, const uint8_t* src,
                             uint8_t* dst, size_t n) {
  constexpr int L = Cipher::kLanes;
  constexpr size_t B = 4 * Cipher::kWords;
  size_t blocks = n / B;
  size_t done = 0;
  for (; blocks >= static_cast<size_t>(L); blocks -= L, done += L * B)
    DecipherGroup<L>(cipher, mode, f, src + done, dst + done);
  if (blocks > 0) {
    WithLaneCount<L - 1>(static_cast<int>(blocks), [&]<int K>() {
      DecipherGroup<K>(cipher, mode, f, src + done, dst + done);
    });
    done += blocks * B;
  }
  return done;
}

// The cipher is taken by value: a local copy cannot be aliased by the byte stores
// to dest, so its key pointer stays in a register across the whole buffer.
template <typename Cipher>
void RunChain(const Cipher cipher, uint8_t mode, bool encode, uint8_t* fb, uint8_t* scratch,
              const uint8_t* src, uint8_t* dst, int32_t size) {
  constexpr int W = Cipher::kWords;
  constexpr size_t B = 4 * W;
  if (mode > 4 || size <= 0) return;
  size_t n = static_cast<size_t>(size);
  uint32_t f[W], t[W];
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
        const size_t done = DecipherBlocks(cipher, mode, f, src, dst, n);
        n -= done, src += done, dst += done;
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
        const size_t done = DecipherBlocks(cipher, mode, f, src, dst, n);
        n -= done, src += done, dst += done;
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
      if (encode) {
        for (; n >= B; n -= B, src += B, dst += B) {
          cipher.Load(src, t);
          cipher.Enc(t);
          cipher.Store(dst, t);
        }
      } else {
        const size_t done = DecipherBlocks(cipher, mode, f, src, dst, n);
        n -= done, src += done, dst += done;
      }
      if (n > 0 && src != dst) std::memmove(dst, src, n);
      break;
  }
  cipher.Store(fb, f);
  // The working words stay in registers; only the owned scratch block is cleared.
  std::memset(scratch, 0, B);
}

// Deciphers every unit as a chain of its own from `vector` (as ResetChain before each
// DecodeBuffer would); the feedback ends at the vector. In modes 0, 1 and 4 the full
// blocks of all units are deciphered kLanes at a time across unit boundaries, and in
// modes 0 and 1 the keystream blocks of the units' tails are enciphered side by side
// too: each depends only on the unit's cipher blocks. Units must not overlap.
template <typename Cipher>
void RunChainBatchDecode(const Cipher cipher, uint8_t mode, const uint8_t* vector, uint8_t* fb,
                         uint8_t* scratch, const TCodingUnit* units, int32_t count) {
  constexpr int W = Cipher::kWords;
  constexpr int L = Cipher::kLanes;
  constexpr size_t B = 4 * W;
  if (mode == 2 || mode == 3) {
    for (int32_t u = 0; u < count; ++u) {
      std::memcpy(fb, vector, B);
      RunChain(cipher, mode, false, fb, scratch, static_cast<const uint8_t*>(units[u].Source),
               static_cast<uint8_t*>(units[u].Dest), units[u].Size);
    }
  }
  if (mode <= 1 || mode == 4) {
    uint32_t v[W];
    cipher.Load(vector, v);
    // Full blocks waiting for a lane: cipher words, the feedback to XOR, destination.
    uint32_t in[L][W], mask[L][W];
    uint8_t* out[L];
    int pending = 0;
    // Tails waiting for their keystream block: the final feedback, source, destination.
    uint32_t key[L][W];
    const uint8_t* tailSrc[L];
    uint8_t* tailDst[L];
    size_t tailLen[L];
    int tails = 0;
    auto flush = [&](int k) {
      WithLaneCount<L>(k, [&]<int K>() {
        cipher.template DecLanes<K>(in);
        for (int j = 0; j < K; ++j) {
          for (int i = 0; i < W; ++i) in[j][i] ^= mask[j][i];
          cipher.Store(out[j], in[j]);
        }
      });
    };
    auto flushTails = [&](int k) {
      WithLaneCount<L>(k, [&]<int K>() {
        cipher.template EncLanes<K>(key);
        for (int j = 0; j < K; ++j) {
          cipher.Store(scratch, key[j]);
          for (size_t i = 0; i < tailLen[j]; ++i) tailDst[j][i] = tailSrc[j][i] ^ scratch[i];
        }
      });
    };
    // A unit shorter than a block (a flag, a short number) has E(vector) as its
    // keystream: worked out once for the whole batch.
    uint8_t shortKey[B];
    bool haveShortKey = false;
    for (int32_t u = 0; u < count; ++u) {
      const auto* src = static_cast<const uint8_t*>(units[u].Source);
      auto* dst = static_cast<uint8_t*>(units[u].Dest);
      size_t n = units[u].Size > 0 ? static_cast<size_t>(units[u].Size) : 0;
      if (n < B && mode != 4) {
        if (n == 0) continue;
        if (!haveShortKey) {
          uint32_t k[W];
          for (int i = 0; i < W; ++i) k[i] = v[i];
          cipher.Enc(k);
          cipher.Store(shortKey, k);
          haveShortKey = true;
        }
        for (size_t i = 0; i < n; ++i) dst[i] = src[i] ^ shortKey[i];
        continue;
      }
      uint32_t f[W];
      for (int i = 0; i < W; ++i) f[i] = mode == 4 ? 0 : v[i];
      for (; n >= B; n -= B, src += B, dst += B) {
        // The feedback is worked from words in registers, not read back from the
        // queue just written (a narrow store and a wide load do not forward).
        uint32_t c[W];
        cipher.Load(src, c);
        for (int i = 0; i < W; ++i) {
          in[pending][i] = c[i];
          mask[pending][i] = f[i];
          if (mode == 0) f[i] ^= c[i];
          if (mode == 1) f[i] = c[i];
        }
        out[pending] = dst;
        if (++pending == L) flush(L), pending = 0;
      }
      if (n == 0) continue;
      if (mode == 4) {
        if (src != dst) std::memmove(dst, src, n);
        continue;
      }
      for (int i = 0; i < W; ++i) key[tails][i] = f[i];
      tailSrc[tails] = src;
      tailDst[tails] = dst;
      tailLen[tails] = n;
      if (++tails == L) flushTails(L), tails = 0;
    }
    if (pending > 0) flush(pending);
    if (tails > 0) flushTails(tails);
    if (haveShortKey) SecureWipe(shortKey, B);
  }
  std::memcpy(fb, vector, B);
  std::memset(scratch, 0, B);
}

// Enciphers every unit as a chain of its own from `vector` (as ResetChain before each
// EncodeBuffer would); the feedback ends at the vector. Within a unit the chained modes
// go block after block, but the units are independent of one another: up to kLanes
// units are worked on side by side, each lane one block of its own unit per step, so
// the block cipher runs on several blocks at once as in a batch decipher. A lane whose
// unit is done takes the next one. Units must not overlap.
template <typename Cipher>
void RunChainBatchEncode(const Cipher cipher, uint8_t mode, const uint8_t* vector, uint8_t* fb,
                         uint8_t* scratch, const TCodingUnit* units, int32_t count) {
  constexpr int W = Cipher::kWords;
  constexpr int L = Cipher::kLanes;
  constexpr size_t B = 4 * W;
  if (mode == 2 || mode == 3) {
    for (int32_t u = 0; u < count; ++u) {
      std::memcpy(fb, vector, B);
      RunChain(cipher, mode, true, fb, scratch, static_cast<const uint8_t*>(units[u].Source),
               static_cast<uint8_t*>(units[u].Dest), units[u].Size);
    }
  }
  if (mode <= 1 || mode == 4) {
    uint32_t v[W];
    cipher.Load(vector, v);
    // One unit in a lane: what is left of it and its feedback.
    struct Lane {
      const uint8_t* src;
      uint8_t* dst;
      size_t n;
      uint32_t f[W];
    };
    Lane lane[L];
    int active = 0;
    // A unit shorter than a block has E(vector) as its keystream (modes 0 and 1):
    // worked out once for the whole batch.
    uint8_t shortKey[B];
    bool haveShortKey = false;
    int32_t next = 0;
    for (;;) {
      while (active < L && next < count) {
        const TCodingUnit& unit = units[next++];
        const auto* src = static_cast<const uint8_t*>(unit.Source);
        auto* dst = static_cast<uint8_t*>(unit.Dest);
        const size_t n = unit.Size > 0 ? static_cast<size_t>(unit.Size) : 0;
        if (n == 0) continue;
        if (n < B) {
          if (mode == 4) {
            if (src != dst) std::memmove(dst, src, n);
            continue;
          }
          if (!haveShortKey) {
            uint32_t k[W];
            for (int i = 0; i < W; ++i) k[i] = v[i];
            cipher.Enc(k);
            cipher.Store(shortKey, k);
            haveShortKey = true;
          }
          for (size_t i = 0; i < n; ++i) dst[i] = src[i] ^ shortKey[i];
          continue;
        }
        Lane& l = lane[active++];
        l.src = src;
        l.dst = dst;
        l.n = n;
        for (int i = 0; i < W; ++i) l.f[i] = mode == 4 ? 0 : v[i];
      }
      if (active == 0) break;
      // A full block enters as P ^ F (P in ECB); a tail's keystream block is E(F).
      uint32_t t[L][W];
      for (int j = 0; j < active; ++j) {
        Lane& l = lane[j];
        if (l.n >= B) {
          cipher.Load(l.src, t[j]);
          if (mode != 4)
            for (int i = 0; i < W; ++i) t[j][i] ^= l.f[i];
        } else {
          for (int i = 0; i < W; ++i) t[j][i] = l.f[i];
        }
      }
      WithLaneCount<L>(active, [&]<int K>() { cipher.template EncLanes<K>(t); });
      for (int j = active - 1; j >= 0; --j) {
        Lane& l = lane[j];
        bool done;
        if (l.n >= B) {
          cipher.Store(l.dst, t[j]);
          for (int i = 0; i < W; ++i) {
            if (mode == 0) l.f[i] ^= t[j][i];
            if (mode == 1) l.f[i] = t[j][i];
          }
          l.src += B, l.dst += B, l.n -= B;
          done = l.n == 0;
          if (!done && mode == 4 && l.n < B) {
            if (l.src != l.dst) std::memmove(l.dst, l.src, l.n);
            done = true;
          }
        } else {
          cipher.Store(scratch, t[j]);
          for (size_t i = 0; i < l.n; ++i) l.dst[i] = l.src[i] ^ scratch[i];
          done = true;
        }
        if (done) lane[j] = lane[--active];
      }
    }
    if (haveShortKey) SecureWipe(shortKey, B);
  }
  std::memcpy(fb, vector, B);
  std::memset(scratch, 0, B);
}

// Adapts block operations on bytes (such as a cipher's virtual EncodeBlock) to
// RunChain, for ciphers without an inlined copy of the modes.
template <int Bytes, typename E, typename D>
struct ByteBlockCipher {
  static constexpr int kWords = Bytes / 4;
  static constexpr int kLanes = 1;
  E enc;
  D dec;
  void Load(const uint8_t* p, uint32_t* w) const { std::memcpy(w, p, Bytes); }
  void Store(uint8_t* p, const uint32_t* w) const { std::memcpy(p, w, Bytes); }
  void Enc(uint32_t* w) const { Apply(enc, w); }
  void Dec(uint32_t* w) const { Apply(dec, w); }
  template <int L>
  void EncLanes(uint32_t (*w)[kWords]) const {
    for (int j = 0; j < L; ++j) Enc(w[j]);
  }
  template <int L>
  void DecLanes(uint32_t (*w)[kWords]) const {
    for (int j = 0; j < L; ++j) Dec(w[j]);
  }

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
