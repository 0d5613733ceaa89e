// SHA-0 compression and its big-endian finish.
//
// Two compression paths produce the same state: a portable one in plain C, and on x86-64
// one that computes the message schedule four words at a time in SSE registers while the
// scalar rounds run. The vector path is compiled twice, for plain x86-64 and for
// processors with AVX2 and BMI2, whose three-operand rotations and and-not save register
// copies on the scalar side; the best one the processor supports is picked at first use.
#include "kit/Hash_SHA.h"

#include <atomic>

#include "kit/Coding.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define KIT_SHA0_X86 1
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

#define KIT_INLINE inline __attribute__((always_inline))
// Lambdas that carry rounds are inlined too: each call would cost more than the round.
#define KIT_INLINE_LAMBDA __attribute__((always_inline))

// One round on (a, b, c, d, e); `wk` is W[t] + K[t]. The caller rotates the names, so
// that round t+1 works on (e, a, b, c, d) and no value moves between registers.
// kAndNot: the processor has a single and-not instruction (BMI).
template <int t, bool kAndNot>
KIT_INLINE void Round(uint32_t a, uint32_t& b, uint32_t c, uint32_t d, uint32_t& e, uint32_t wk) {
  uint32_t f;
  if constexpr (t < 20 && kAndNot) {
    // choose: (b & c) | (~b & d). The terms share no bits, so each is added on its own;
    // and-not writes a third register, so this form needs no register copies.
    e += ~b & d;
    f = b & c;
  } else if constexpr (t < 20) {
    f = d ^ (b & (c ^ d));  // choose, in three plain operations
  } else if constexpr (t < 40 || t >= 60) {
    f = b ^ c ^ d;
  } else {
    f = (b & c) + (d & (b ^ c));  // majority; the two terms share no bits
  }
  // a is the newest word and the only one on the path from round to round: it joins last.
  e += wk;
  e += f;
  e += Rol32(a, 5);
  b = Rol32(b, 30);
}

// The 80 rounds on (a, b, c, d, e), and the addition of the starting state; wk(t) gives
// W[t] + K[t] for a compile-time t, in order.
template <bool kAndNot, typename WK>
KIT_INLINE void Rounds(uint32_t& a0, uint32_t& b0, uint32_t& c0, uint32_t& d0, uint32_t& e0,
                       WK&& wk) {
  uint32_t a = a0, b = b0, c = c0, d = d0, e = e0;
  Unroll<16>([&](auto group) KIT_INLINE_LAMBDA {
    constexpr int t = 5 * decltype(group)::value;
    Round<t, kAndNot>(a, b, c, d, e, wk(std::integral_constant<int, t>{}));
    Round<t + 1, kAndNot>(e, a, b, c, d, wk(std::integral_constant<int, t + 1>{}));
    Round<t + 2, kAndNot>(d, e, a, b, c, wk(std::integral_constant<int, t + 2>{}));
    Round<t + 3, kAndNot>(c, d, e, a, b, wk(std::integral_constant<int, t + 3>{}));
    Round<t + 4, kAndNot>(b, c, d, e, a, wk(std::integral_constant<int, t + 4>{}));
  });
  a0 += a;
  b0 += b;
  c0 += c;
  d0 += d;
  e0 += e;
}

void CompressPortable(uint32_t* state, const uint8_t* data, size_t count) {
  for (; count > 0; --count, data += 64) {
    // W[t] = W[t-3] ^ W[t-8] ^ W[t-14] ^ W[t-16] (no rotation, unlike SHA-1), kept in a
    // ring of the last sixteen words.
    uint32_t w[16];
    for (int t = 0; t < 16; ++t) w[t] = LoadBE32(data + 4 * t);
    Rounds<false>(state[0], state[1], state[2], state[3], state[4],
                  [&](auto step) KIT_INLINE_LAMBDA -> uint32_t {
                    constexpr int t = decltype(step)::value;
                    if constexpr (t >= 16)
                      w[t % 16] = w[(t - 3) % 16] ^ w[(t - 8) % 16] ^ w[(t - 14) % 16] ^ w[t % 16];
                    return w[t % 16] + kK[t / 20];
                  });
  }
}

#if KIT_SHA0_X86

KIT_INLINE __m128i ByteSwap32(__m128i x) {
  x = _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xB1), 0xB1);
  return _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
}

// The upper two words of `lo` followed by the lower two of `hi`.
KIT_INLINE __m128i Middle(__m128i lo, __m128i hi) {
  return _mm_castpd_si128(_mm_shuffle_pd(_mm_castsi128_pd(lo), _mm_castsi128_pd(hi), 1));
}

// Group g of the schedule (W[4g..4g+3]) from the earlier groups in `h`, a ring of eight.
template <int g>
KIT_INLINE __m128i ScheduleGroup(const __m128i* h) {
  const auto at = [h](int back) { return h[(g - back) % 8]; };
  if constexpr (g < 8) {
    // W[t-3..t]: W[t], the last of it, is the first word of this very group, so it is
    // taken as zero and folded in afterwards (W[t+3] gets W[t]).
    __m128i x = _mm_xor_si128(_mm_srli_si128(at(1), 4), at(2));
    x = _mm_xor_si128(x, _mm_xor_si128(Middle(at(4), at(3)), at(4)));
    return _mm_xor_si128(x, _mm_slli_si128(x, 12));
  } else {
    // Applying the recurrence to itself (without rotations the xors cancel in pairs):
    // W[t] = W[t-6] ^ W[t-16] ^ W[t-28] ^ W[t-32], which reaches back past the group.
    return _mm_xor_si128(_mm_xor_si128(Middle(at(2), at(1)), at(4)), _mm_xor_si128(at(7), at(8)));
  }
}

// Stores group i of a block's first sixteen words (as W + K) and keeps W in h[i].
KIT_INLINE void LoadGroup(const uint8_t* block, int i, __m128i* h, uint32_t* wk) {
  h[i] = ByteSwap32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i)));
  _mm_store_si128(reinterpret_cast<__m128i*>(wk + 4 * i),
                  _mm_add_epi32(h[i], _mm_set1_epi32(static_cast<int>(kK[0]))));
}

template <bool kAndNot>
KIT_INLINE void CompressVectorBody(uint32_t* state, const uint8_t* data, size_t count) {
  if (count == 0) return;
  // The state stays in registers from block to block: a store and reload between blocks
  // would sit on the path from each round to the next.
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
  alignas(16) uint32_t wk[80];
  __m128i h[8];
  Unroll<4>([&](auto i) KIT_INLINE_LAMBDA { LoadGroup(data, i, h, wk); });
  for (;; data += 64) {
    // The last sixteen rounds have no schedule work: they load the next block instead (or
    // this one again when there is none, which is harmless), so it is ready at once.
    const uint8_t* next = count > 1 ? data + 64 : data;
    Rounds<kAndNot>(a, b, c, d, e, [&](auto step) KIT_INLINE_LAMBDA -> uint32_t {
      constexpr int t = decltype(step)::value;
      if constexpr (t % 4 == 0) {
        // Every four rounds the group sixteen words ahead is made, so that the vector
        // work overlaps the scalar rounds.
        constexpr int g = (t + 16) / 4;
        if constexpr (g < 20) {
          h[g % 8] = ScheduleGroup<g>(h);
          _mm_store_si128(reinterpret_cast<__m128i*>(wk + 4 * g),
                          _mm_add_epi32(h[g % 8], _mm_set1_epi32(static_cast<int>(kK[g / 5]))));
        } else {
          LoadGroup(next, g - 20, h, wk);
        }
        // Read W + K back from memory: left alone the compiler moves each word out of the
        // vector registers with extra instructions, which costs more than the load. Handing
        // the buffer's address to the (empty) statement makes it opaque to every compiler.
        asm volatile("" : : "r"(wk) : "memory");
      }
      return wk[t];
    });
    if (--count == 0) break;
  }
  state[0] = a;
  state[1] = b;
  state[2] = c;
  state[3] = d;
  state[4] = e;
}

void CompressSSE2(uint32_t* state, const uint8_t* data, size_t count) {
  CompressVectorBody<false>(state, data, count);
}

__attribute__((target("avx2,bmi,bmi2"))) void CompressAVX2(uint32_t* state, const uint8_t* data,
                                                           size_t count) {
  CompressVectorBody<true>(state, data, count);
}

#endif

using CompressFn = void (*)(uint32_t*, const uint8_t*, size_t);

CompressFn BestPath();

CompressFn PathFunction(SHA0Path path) {
  switch (path) {
    case SHA0Path::Fastest:
      return BestPath();
    case SHA0Path::Portable:
      return &CompressPortable;
#if KIT_SHA0_X86
    case SHA0Path::SSE2:
      return &CompressSSE2;
    case SHA0Path::AVX2:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") ? &CompressAVX2
                                                                              : nullptr;
#endif
    default:
      return nullptr;
  }
}

CompressFn BestPath() {
  for (SHA0Path path : {SHA0Path::AVX2, SHA0Path::SSE2})
    if (CompressFn fn = PathFunction(path)) return fn;
  return &CompressPortable;
}

// Chosen at first use; threads racing there store the same value.
std::atomic<CompressFn> gCompress{nullptr};

void Compress(uint32_t* state, const uint8_t* data, size_t count) {
  CompressFn fn = gCompress.load(std::memory_order_relaxed);
  if (fn == nullptr) {
    fn = BestPath();
    gCompress.store(fn, std::memory_order_relaxed);
  }
  fn(state, data, count);
}

}  // namespace

bool SelectSHA0Path(SHA0Path path) {
  CompressFn fn = PathFunction(path);
  if (fn == nullptr) return false;
  gCompress.store(fn, std::memory_order_relaxed);
  return true;
}

const THashClass& THash_SHA::Class() {
  return kSHAClass;
}

void THash_SHA::TransformBlock(const uint8_t* block) {
  Compress(state_, block, 1);
}

void THash_SHA::TransformBlocks(const uint8_t* data, int32_t count) {
  Compress(state_, data, static_cast<size_t>(count));
}

void THash_SHA::Final() {
  PadAndFinish(true);
  StoreStateWords(true);
}

}  // namespace kit
