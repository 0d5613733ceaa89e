// SHA-0 compression and its big-endian finish.
#include "kit/Hash_SHA.h"

#include "kit/Coding.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kit {

namespace {

// SHA-0 of "abc".
const uint8_t kSHAReference[20] = {0x01, 0x64, 0xb8, 0xa9, 0x14, 0xcd, 0x2a, 0x5e, 0x74, 0xc4,
                                   0xf7, 0xff, 0x08, 0x2c, 0x4d, 0x97, 0xf1, 0xed, 0xf8, 0x80};

std::unique_ptr<THash> CreateSHA() {
  return std::make_unique<THash_SHA>();
}

const THashClass kSHAClass{"THash_SHA", 20, kSHAReference, &CreateSHA};

constexpr uint32_t kK[4] = {0x5A827999u, 0x6ED9EBA1u, 0x8F1BBCDCu, 0xCA62C1D6u};

#if defined(__SSE2__)
// The message schedule runs four words at a time, sixteen steps ahead of the rounds, so
// that it overlaps them. W[t] = W[t-3] ^ W[t-8] ^ W[t-14] ^ W[t-16] (no rotation, unlike
// SHA-1); in a group of four the last word needs W[t], the first word of the same group,
// which is folded in afterwards. `v` holds W[t-16..t-1] as four vectors.
inline __m128i NextGroup(__m128i* v) {
  const __m128i w14 = _mm_or_si128(_mm_srli_si128(v[0], 8), _mm_slli_si128(v[1], 8));
  __m128i x = _mm_xor_si128(_mm_xor_si128(_mm_srli_si128(v[3], 4), v[2]), _mm_xor_si128(w14, v[0]));
  x = _mm_xor_si128(x, _mm_slli_si128(x, 12));
  v[0] = v[1];
  v[1] = v[2];
  v[2] = v[3];
  v[3] = x;
  return x;
}

inline __m128i ByteSwap32(__m128i x) {
  x = _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xB1), 0xB1);
  return _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
}
#endif

inline void SHA0Compress(uint32_t* state, const uint8_t* p) {
  alignas(16) uint32_t wk[80];
#if defined(__SSE2__)
  __m128i v[4];
  for (int i = 0; i < 4; ++i) {
    v[i] = ByteSwap32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i)));
    _mm_store_si128(reinterpret_cast<__m128i*>(wk + 4 * i),
                    _mm_add_epi32(v[i], _mm_set1_epi32(static_cast<int>(kK[0]))));
  }
#else
  uint32_t w[80];
  for (int t = 0; t < 16; ++t) w[t] = LoadBE32(p + 4 * t);
  for (int t = 16; t < 80; ++t) w[t] = w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16];
  for (int t = 0; t < 80; ++t) wk[t] = w[t] + kK[t / 20];
#endif
  uint32_t s[5] = {state[0], state[1], state[2], state[3], state[4]};
  // Step t works on (A, B, C, D, E) and step t+1 on (E, A, B, C, D).
  Unroll<80>([&](auto step) {
    constexpr int t = decltype(step)::value;
#if defined(__SSE2__)
    if constexpr (t % 4 == 0 && t + 16 < 80) {
      _mm_store_si128(
          reinterpret_cast<__m128i*>(wk + t + 16),
          _mm_add_epi32(NextGroup(v), _mm_set1_epi32(static_cast<int>(kK[(t + 16) / 20]))));
    }
#endif
    constexpr int a = (5 - t % 5) % 5, b = (a + 1) % 5, c = (a + 2) % 5, d = (a + 3) % 5,
                  e = (a + 4) % 5;
    uint32_t f;
    if constexpr (t < 20) {
      f = s[d] ^ (s[b] & (s[c] ^ s[d]));
    } else if constexpr (t < 40 || t >= 60) {
      f = s[b] ^ (s[c] ^ s[d]);
    } else {
      f = (s[b] & (s[c] | s[d])) | (s[c] & s[d]);
    }
    // A, the newest word, joins last: it is the critical path from step to step.
    s[e] = ((s[e] + wk[t]) + f) + Rol32(s[a], 5);
    s[b] = Rol32(s[b], 30);
  });
  for (int i = 0; i < 5; ++i) state[i] += s[i];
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
