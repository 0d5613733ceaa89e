// RIPEMD-160 compression on the MD4 block buffering.
#include "kit/Hash_RipeMD.h"

#include "kit/Coding.h"

namespace kit {

namespace {

// RIPEMD-160 of "abc".
const uint8_t kRipeMDReference[20] = {0x8e, 0xb2, 0x08, 0xf7, 0xe0, 0x5d, 0x98, 0x7a, 0x9b, 0x04,
                                      0x4a, 0x8e, 0x98, 0xc6, 0xb0, 0x87, 0xf1, 0x5a, 0x0b, 0xfc};

std::unique_ptr<THash> CreateRipeMD() {
  return std::make_unique<THash_RipeMD160>();
}

// All five state words form the digest. Init, Update and Final come from THash_MD4, so length and
// digest words are little-endian.
const THashClass kRipeMDClass{"THash_RipeMD160", 20, kRipeMDReference, &CreateRipeMD};

// Message word read at each step of the left line, one row per round of sixteen. Each row holds
// every index from 0 to 15 once; step 16, the first of the second row, reads word 7.
constexpr int kRL[80] = {0, 1,  2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12, 13, 14, 15,
                         7, 4,  13, 1,  10, 6,  15, 3,  12, 0, 9,  5,  2,  14, 11, 8,
                         3, 10, 14, 4,  9,  15, 8,  1,  2,  7, 0,  6,  13, 11, 5,  12,
                         1, 9,  11, 10, 0,  8,  12, 4,  13, 3, 7,  15, 14, 5,  6,  2,
                         4, 0,  5,  9,  7,  12, 2,  10, 14, 1, 3,  8,  11, 6,  15, 13};
constexpr int kRR[80] = {5,  14, 7,  0, 9, 2,  11, 4,  13, 6,  15, 8,  1,  10, 3,  12,
                         6,  11, 3,  7, 0, 13, 5,  10, 14, 15, 8,  12, 4,  9,  1,  2,
                         15, 5,  1,  3, 7, 14, 6,  9,  11, 8,  12, 2,  10, 0,  4,  13,
                         8,  6,  4,  1, 3, 11, 15, 0,  5,  12, 2,  13, 9,  7,  10, 14,
                         12, 15, 10, 4, 1, 5,  8,  7,  6,  2,  13, 14, 0,  3,  9,  11};
// Rotation counts matched step by step with kRL, as kSR is with kRR; an entry moved in one table
// alone changes the digest.
constexpr int kSL[80] = {11, 14, 15, 12, 5,  8,  7,  9,  11, 13, 14, 15, 6,  7,  9,  8,
                         7,  6,  8,  13, 11, 9,  7,  15, 7,  12, 15, 9,  11, 7,  13, 12,
                         11, 13, 6,  7,  14, 9,  13, 15, 14, 8,  13, 6,  5,  12, 7,  5,
                         11, 12, 14, 15, 14, 15, 9,  8,  9,  14, 5,  6,  8,  6,  5,  12,
                         9,  15, 5,  11, 6,  8,  13, 12, 5,  12, 13, 14, 11, 8,  5,  6};
constexpr int kSR[80] = {8,  9,  9,  11, 13, 15, 15, 5,  7,  7,  8,  11, 14, 14, 12, 6,
                         9,  13, 15, 7,  12, 8,  9,  11, 7,  7,  12, 7,  6,  15, 13, 11,
                         9,  7,  15, 11, 8,  6,  6,  14, 12, 13, 5,  14, 13, 13, 7,  5,
                         15, 5,  8,  11, 14, 14, 6,  14, 6,  9,  12, 9,  12, 5,  15, 8,
                         8,  5,  12, 9,  12, 5,  14, 6,  8,  13, 6,  5,  15, 13, 11, 11};
constexpr uint32_t kKL[5] = {0x00000000u, 0x5A827999u, 0x6ED9EBA1u, 0x8F1BBCDCu, 0xA953FD4Eu};
constexpr uint32_t kKR[5] = {0x50A28BE6u, 0x5C4DD124u, 0x6D703EF3u, 0x7A6D76E9u, 0x00000000u};

// The boolean function is chosen at compile time, with R from 0 to 4. F<1> takes y where x is set
// and z elsewhere; F<3> takes x where z is set and y elsewhere.
template <int R>
inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) {
  if constexpr (R == 0) return x ^ y ^ z;
  if constexpr (R == 1) return z ^ (x & (y ^ z));
  if constexpr (R == 2) return (x | ~y) ^ z;
  if constexpr (R == 3) return y ^ (z & (x ^ y));
  if constexpr (R == 4) return x ^ (y | ~z);
}

inline void RipeMDCompress(uint32_t* state, const uint8_t* p) {
  // Message words are read straight from the block where each step needs them.
  auto x = [p](int i) { return LoadLE32(p + 4 * i); };
  // Both lines start from the same state and never mix until the final additions.
  uint32_t l[5] = {state[0], state[1], state[2], state[3], state[4]};
  uint32_t r[5] = {state[0], state[1], state[2], state[3], state[4]};
  // Each step works on (A, B, C, D, E) and the next on (E, A, B, C, D), so the five
  // words rotate roles instead of being moved.
  Unroll<80>([&](auto step) {
    constexpr int j = decltype(step)::value;
    // Index of each role at step j. At j = 1, a is 4 and b is 0, the word step 0 has just written.
    // The outer % 5 turns 5 into 0 when j is a multiple of 5.
    constexpr int a = (5 - j % 5) % 5, b = (a + 1) % 5, c = (a + 2) % 5, d = (a + 3) % 5,
                  e = (a + 4) % 5;
    // E is added after the rotation, not inside it.
    l[a] = Rol32(l[a] + F<j / 16>(l[b], l[c], l[d]) + x(kRL[j]) + kKL[j / 16], kSL[j]) + l[e];
    l[c] = Rol32(l[c], 10);
    // The right line uses the functions in reverse order, F<4> in its first round and F<0> in its
    // last, while its constants go forward through kKR.
    r[a] = Rol32(r[a] + F<4 - j / 16>(r[b], r[c], r[d]) + x(kRR[j]) + kKR[j / 16], kSR[j]) + r[e];
    r[c] = Rol32(r[c], 10);
  });
  // After 80 steps the roles are back where they started.
  const uint32_t t = state[1] + l[2] + r[3];
  state[1] = state[2] + l[3] + r[4];
  state[2] = state[3] + l[4] + r[0];
  state[3] = state[4] + l[0] + r[1];
  state[4] = state[0] + l[1] + r[2];
  state[0] = t;
}

}  // namespace

const THashClass& THash_RipeMD160::Class() {
  return kRipeMDClass;
}

// Update and PadAndFinish come here for blocks assembled in the buffer, while whole blocks of
// input go to TransformBlocks; both must run the same compression.
void THash_RipeMD160::TransformBlock(const uint8_t* block) {
  RipeMDCompress(state_, block);
}

void THash_RipeMD160::TransformBlocks(const uint8_t* data, int32_t count) {
  for (int32_t i = 0; i < count; ++i) RipeMDCompress(state_, data + 64 * i);
}

}  // namespace kit
