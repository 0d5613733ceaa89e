// SHA-0 compression and its big-endian finish.
#include "kit/Hash_SHA.h"

#include "kit/Coding.h"

namespace kit {

namespace {

// SHA-0 of "abc".
const uint8_t kSHAReference[20] = {0x01, 0x64, 0xb8, 0xa9, 0x14, 0xcd, 0x2a, 0x5e, 0x74, 0xc4,
                                   0xf7, 0xff, 0x08, 0x2c, 0x4d, 0x97, 0xf1, 0xed, 0xf8, 0x80};

std::unique_ptr<THash> CreateSHA() {
  return std::make_unique<THash_SHA>();
}

const THashClass kSHAClass{"THash_SHA", 20, kSHAReference, &CreateSHA};

inline void SHA0Compress(uint32_t* state, const uint8_t* p) {
  uint32_t w[16];
  uint32_t v[5] = {state[0], state[1], state[2], state[3], state[4]};
  // Step t works on (A, B, C, D, E) and step t+1 on (E, A, B, C, D); the message
  // schedule lives in a ring of 16 words and has no rotation (that is SHA-1's).
  Unroll<80>([&](auto step) {
    constexpr int t = decltype(step)::value;
    constexpr int a = (5 - t % 5) % 5, b = (a + 1) % 5, c = (a + 2) % 5, d = (a + 3) % 5,
                  e = (a + 4) % 5;
    if constexpr (t < 16) {
      w[t] = LoadBE32(p + 4 * t);
    } else {
      w[t & 15] ^= w[(t - 3) & 15] ^ w[(t - 8) & 15] ^ w[(t - 14) & 15];
    }
    uint32_t f, k;
    if constexpr (t < 20) {
      f = v[d] ^ (v[b] & (v[c] ^ v[d]));
      k = 0x5A827999u;
    } else if constexpr (t < 40) {
      f = v[b] ^ v[c] ^ v[d];
      k = 0x6ED9EBA1u;
    } else if constexpr (t < 60) {
      f = (v[b] & v[c]) | (v[d] & (v[b] | v[c]));
      k = 0x8F1BBCDCu;
    } else {
      f = v[b] ^ v[c] ^ v[d];
      k = 0xCA62C1D6u;
    }
    v[e] += Rol32(v[a], 5) + f + w[t & 15] + k;
    v[b] = Rol32(v[b], 30);
  });
  for (int i = 0; i < 5; ++i) state[i] += v[i];
}

}  // namespace

const THashClass& THash_SHA::Class() {
  return kSHAClass;
}

void THash_SHA::TransformBlock(const uint8_t* block) {
  SHA0Compress(state_, block);
}

void THash_SHA::TransformBlocks(const uint8_t* data, int32_t count) {
  for (int32_t i = 0; i < count; ++i) SHA0Compress(state_, data + 64 * i);
}

void THash_SHA::Final() {
  PadAndFinish(true);
  StoreStateWords(true);
}

}  // namespace kit
