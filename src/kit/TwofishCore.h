// The Twofish machinery: q permutations, MDS and RS codes, h, the key schedule and the
// rounds, with the odd-subkey rule and the round layout as parameters so that the
// kit's variant and the published cipher share one implementation.
#pragma once

#include <cstdint>

#include "kit/Coding.h"

namespace kit::twofish {

// The fixed permutations: q0 (which = 0) and q1 (which = 1).
uint8_t Q(int which, uint8_t x);

// MDS matrix (over GF(2^8) with 169 hex) times the column y0..y3, as a little-endian word.
uint32_t MDSMultiply(uint8_t y0, uint8_t y1, uint8_t y2, uint8_t y3);
// RS matrix (over GF(2^8) with 14D hex) times eight key bytes, as a little-endian word.
uint32_t RSMultiply(const uint8_t* m);
// The function h of a word X and the list L of k key words (k = 2, 3 or 4).
uint32_t H(uint32_t x, const uint32_t* l, int k);

enum class OddSubkeys { Published, ShiftRight };

// Builds K[0..39] and the four keyed g tables T[4][256] from a key of 16, 24 or 32
// bytes. Published odd subkeys are ROL(A + 2B, 9); the kit's are ROL(A + (B >> 1), 9).
void BuildSchedule(const uint8_t* key, int keyBytes, OddSubkeys odd, uint32_t* k, uint32_t* tables);

inline uint32_t G(const uint32_t* t, uint32_t x) {
  return t[x & 0xFF] ^ t[256 + ((x >> 8) & 0xFF)] ^ t[512 + ((x >> 16) & 0xFF)] ^
         t[768 + (x >> 24)];
}

// Cycles of two rounds; cycle c uses K[8 + Stride*c .. 11 + Stride*c]. The published
// cipher is Cycles = 8, Stride = 4; the kit's variant is Cycles = 15, Stride = 2.
// `w` is the block as four little-endian words.
template <int Cycles, int Stride>
inline void EncryptWords(const uint32_t* k, const uint32_t* t, uint32_t* w) {
  uint32_t a = w[0] ^ k[0], b = w[1] ^ k[1], c = w[2] ^ k[2], d = w[3] ^ k[3];
  Unroll<Cycles>([&](auto cycle) {
    constexpr int r = 8 + Stride * decltype(cycle)::value;
    uint32_t t0 = G(t, a), t1 = G(t, Rol32(b, 8));
    c = Ror32(c ^ (t0 + t1 + k[r]), 1);
    d = Rol32(d, 1) ^ (t0 + 2 * t1 + k[r + 1]);
    t0 = G(t, c);
    t1 = G(t, Rol32(d, 8));
    a = Ror32(a ^ (t0 + t1 + k[r + 2]), 1);
    b = Rol32(b, 1) ^ (t0 + 2 * t1 + k[r + 3]);
  });
  w[0] = c ^ k[4];
  w[1] = d ^ k[5];
  w[2] = a ^ k[6];
  w[3] = b ^ k[7];
}

template <int Cycles, int Stride>
inline void DecryptWords(const uint32_t* k, const uint32_t* t, uint32_t* w) {
  uint32_t c = w[0] ^ k[4], d = w[1] ^ k[5], a = w[2] ^ k[6], b = w[3] ^ k[7];
  Unroll<Cycles>([&](auto step) {
    constexpr int r = 8 + Stride * (Cycles - 1 - decltype(step)::value);
    uint32_t t0 = G(t, c), t1 = G(t, Rol32(d, 8));
    a = Rol32(a, 1) ^ (t0 + t1 + k[r + 2]);
    b = Ror32(b ^ (t0 + 2 * t1 + k[r + 3]), 1);
    t0 = G(t, a);
    t1 = G(t, Rol32(b, 8));
    c = Rol32(c, 1) ^ (t0 + t1 + k[r]);
    d = Ror32(d ^ (t0 + 2 * t1 + k[r + 1]), 1);
  });
  w[0] = a ^ k[0];
  w[1] = b ^ k[1];
  w[2] = c ^ k[2];
  w[3] = d ^ k[3];
}

// L independent blocks through the rounds side by side (the steps above).
template <int Cycles, int Stride, int L>
inline __attribute__((always_inline)) void EncryptLanes(const uint32_t* k, const uint32_t* t,
                                                        uint32_t (*w)[4]) {
  uint32_t a[L], b[L], c[L], d[L];
  Unroll<L>([&](auto j) {
    a[j] = w[j][0] ^ k[0], b[j] = w[j][1] ^ k[1], c[j] = w[j][2] ^ k[2], d[j] = w[j][3] ^ k[3];
  });
  Unroll<Cycles>([&](auto cycle) {
    constexpr int r = 8 + Stride * decltype(cycle)::value;
    Unroll<L>([&](auto j) {
      const uint32_t t0 = G(t, a[j]), t1 = G(t, Rol32(b[j], 8));
      c[j] = Ror32(c[j] ^ (t0 + t1 + k[r]), 1);
      d[j] = Rol32(d[j], 1) ^ (t0 + 2 * t1 + k[r + 1]);
    });
    Unroll<L>([&](auto j) {
      const uint32_t t0 = G(t, c[j]), t1 = G(t, Rol32(d[j], 8));
      a[j] = Ror32(a[j] ^ (t0 + t1 + k[r + 2]), 1);
      b[j] = Rol32(b[j], 1) ^ (t0 + 2 * t1 + k[r + 3]);
    });
  });
  Unroll<L>([&](auto j) {
    w[j][0] = c[j] ^ k[4], w[j][1] = d[j] ^ k[5], w[j][2] = a[j] ^ k[6], w[j][3] = b[j] ^ k[7];
  });
}

template <int Cycles, int Stride, int L>
inline __attribute__((always_inline)) void DecryptLanes(const uint32_t* k, const uint32_t* t,
                                                        uint32_t (*w)[4]) {
  uint32_t a[L], b[L], c[L], d[L];
  Unroll<L>([&](auto j) {
    c[j] = w[j][0] ^ k[4], d[j] = w[j][1] ^ k[5], a[j] = w[j][2] ^ k[6], b[j] = w[j][3] ^ k[7];
  });
  Unroll<Cycles>([&](auto step) {
    constexpr int r = 8 + Stride * (Cycles - 1 - decltype(step)::value);
    Unroll<L>([&](auto j) {
      const uint32_t t0 = G(t, c[j]), t1 = G(t, Rol32(d[j], 8));
      a[j] = Rol32(a[j], 1) ^ (t0 + t1 + k[r + 2]);
      b[j] = Ror32(b[j] ^ (t0 + 2 * t1 + k[r + 3]), 1);
    });
    Unroll<L>([&](auto j) {
      const uint32_t t0 = G(t, a[j]), t1 = G(t, Rol32(b[j], 8));
      c[j] = Rol32(c[j], 1) ^ (t0 + t1 + k[r]);
      d[j] = Ror32(d[j] ^ (t0 + 2 * t1 + k[r + 1]), 1);
    });
  });
  Unroll<L>([&](auto j) {
    w[j][0] = a[j] ^ k[0], w[j][1] = b[j] ^ k[1], w[j][2] = c[j] ^ k[2], w[j][3] = d[j] ^ k[3];
  });
}

inline void LoadBlock(const uint8_t* p, uint32_t* w) {
  for (int i = 0; i < 4; ++i) w[i] = LoadLE32(p + 4 * i);
}

inline void StoreBlock(uint8_t* p, const uint32_t* w) {
  for (int i = 0; i < 4; ++i) StoreLE32(p + 4 * i, w[i]);
}

template <int Cycles, int Stride>
inline void EncryptBlock(const uint32_t* k, const uint32_t* t, uint8_t* block) {
  uint32_t w[4];
  LoadBlock(block, w);
  EncryptWords<Cycles, Stride>(k, t, w);
  StoreBlock(block, w);
}

template <int Cycles, int Stride>
inline void DecryptBlock(const uint32_t* k, const uint32_t* t, uint8_t* block) {
  uint32_t w[4];
  LoadBlock(block, w);
  DecryptWords<Cycles, Stride>(k, t, w);
  StoreBlock(block, w);
}

}  // namespace kit::twofish
