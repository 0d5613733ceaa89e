// GOST 28147-89 (simple substitution) with the test parameter S-boxes. The key
// schedule block is the key itself as eight little-endian words.
#include "kit/Enc_Gost.h"

#include <array>
#include <cstring>

#include "kit/CipherChain.h"
#include "kit/Coding.h"

namespace kit {

namespace {

// S-box 1 serves bits 0..3, S-box 2 bits 4..7, and so on.
constexpr uint8_t kSBox[8][16] = {{4, 10, 9, 2, 13, 8, 0, 14, 6, 11, 1, 12, 7, 15, 5, 3},
                                  {14, 11, 4, 12, 6, 13, 15, 10, 2, 3, 8, 1, 0, 7, 5, 9},
                                  {5, 8, 1, 13, 10, 3, 4, 2, 14, 15, 12, 7, 6, 0, 9, 11},
                                  {7, 13, 10, 1, 0, 8, 9, 15, 14, 4, 6, 12, 11, 2, 5, 3},
                                  {6, 12, 7, 1, 5, 15, 13, 8, 4, 10, 9, 14, 0, 3, 11, 2},
                                  {4, 11, 10, 0, 7, 2, 1, 13, 3, 6, 8, 5, 9, 12, 15, 14},
                                  {13, 11, 4, 1, 3, 15, 5, 9, 0, 10, 14, 7, 6, 8, 2, 12},
                                  {1, 15, 13, 0, 5, 7, 10, 4, 9, 2, 3, 14, 6, 11, 8, 12}};

// Table i maps byte i of x to its two substituted nibbles, placed and rotated by 11,
// so that f(x) is the XOR of four lookups.
constexpr std::array<std::array<uint32_t, 256>, 4> MakeTables() {
  std::array<std::array<uint32_t, 256>, 4> t{};
  for (int i = 0; i < 4; ++i) {
    for (int x = 0; x < 256; ++x) {
      const uint32_t v =
          (uint32_t{kSBox[2 * i][x & 15]} | (uint32_t{kSBox[2 * i + 1][x >> 4]} << 4)) << (8 * i);
      t[i][x] = (v << 11) | (v >> 21);
    }
  }
  return t;
}

constexpr auto kT = MakeTables();

inline uint32_t F(uint32_t x) {
  return kT[0][x & 0xFF] ^ kT[1][(x >> 8) & 0xFF] ^ kT[2][(x >> 16) & 0xFF] ^ kT[3][x >> 24];
}

// Enciphering of the zero block with the zero key.
const uint8_t kGostReference[8] = {0xC9, 0xFD, 0xC2, 0xA6, 0xE2, 0x0B, 0x61, 0x12};

std::unique_ptr<TEncrypt> CreateGost() {
  return std::make_unique<TEnc_Gost>();
}

const TEncryptClass kGostClass{"TEnc_Gost", 8, 32, 32, kGostReference, &CreateGost};

// `w` is the block as two little-endian words, N1 and N2; the result comes back
// as N2, N1 in the same places.
inline void EncryptWords(const uint32_t* k, uint32_t* w) {
  uint32_t n1 = w[0], n2 = w[1];
  Unroll<16>([&](auto pair) {
    constexpr int i = decltype(pair)::value;
    // Keys K0..K7 three times, then K7..K0.
    constexpr int k1 = i < 12 ? (2 * i) % 8 : 7 - (2 * i) % 8;
    constexpr int k2 = i < 12 ? (2 * i + 1) % 8 : 6 - (2 * i) % 8;
    n2 ^= F(n1 + k[k1]);
    n1 ^= F(n2 + k[k2]);
  });
  w[0] = n2;
  w[1] = n1;
}

inline void DecryptWords(const uint32_t* k, uint32_t* w) {
  uint32_t n1 = w[0], n2 = w[1];
  Unroll<16>([&](auto pair) {
    constexpr int i = decltype(pair)::value;
    // Keys K0..K7 once, then K7..K0 three times.
    constexpr int k1 = i < 4 ? 2 * i : 7 - (2 * i) % 8;
    constexpr int k2 = i < 4 ? 2 * i + 1 : 6 - (2 * i) % 8;
    n2 ^= F(n1 + k[k1]);
    n1 ^= F(n2 + k[k2]);
  });
  w[0] = n2;
  w[1] = n1;
}

// L independent blocks through the rounds side by side (the steps above).
template <int L, bool Encipher>
inline __attribute__((always_inline)) void CodeLanes(const uint32_t* k, uint32_t (*w)[2]) {
  uint32_t n1[L], n2[L];
  Unroll<L>([&](auto j) {
    n1[j] = w[j][0];
    n2[j] = w[j][1];
  });
  Unroll<16>([&](auto pair) {
    constexpr int i = decltype(pair)::value;
    constexpr int k1 =
        Encipher ? (i < 12 ? (2 * i) % 8 : 7 - (2 * i) % 8) : (i < 4 ? 2 * i : 7 - (2 * i) % 8);
    constexpr int k2 = Encipher ? (i < 12 ? (2 * i + 1) % 8 : 6 - (2 * i) % 8)
                                : (i < 4 ? 2 * i + 1 : 6 - (2 * i) % 8);
    Unroll<L>([&](auto j) { n2[j] ^= F(n1[j] + k[k1]); });
    Unroll<L>([&](auto j) { n1[j] ^= F(n2[j] + k[k2]); });
  });
  Unroll<L>([&](auto j) {
    w[j][0] = n2[j];
    w[j][1] = n1[j];
  });
}

struct GostBlocks {
  static constexpr int kWords = 2;
  static constexpr int kLanes = 4;
  const uint32_t* k;
  void Load(const uint8_t* p, uint32_t* w) const {
    w[0] = LoadLE32(p);
    w[1] = LoadLE32(p + 4);
  }
  void Store(uint8_t* p, const uint32_t* w) const {
    StoreLE32(p, w[0]);
    StoreLE32(p + 4, w[1]);
  }
  void Enc(uint32_t* w) const { EncryptWords(k, w); }
  void Dec(uint32_t* w) const { DecryptWords(k, w); }
  template <int L>
  void EncLanes(uint32_t (*w)[2]) const {
    CodeLanes<L, true>(k, w);
  }
  template <int L>
  void DecLanes(uint32_t (*w)[2]) const {
    CodeLanes<L, false>(k, w);
  }
};

}  // namespace

const TEncryptClass& TEnc_Gost::Class() {
  return kGostClass;
}

TEnc_Gost::TEnc_Gost() : TEncrypt(kGostClass) {}

void TEnc_Gost::EncodeBlock(uint8_t* block) {
  const GostBlocks blocks{KeyWords()};
  uint32_t w[2];
  blocks.Load(block, w);
  blocks.Enc(w);
  blocks.Store(block, w);
}

void TEnc_Gost::DecodeBlock(uint8_t* block) {
  const GostBlocks blocks{KeyWords()};
  uint32_t w[2];
  blocks.Load(block, w);
  blocks.Dec(w);
  blocks.Store(block, w);
}

void TEnc_Gost::Init(const void* key, int32_t size, const void* vector) {
  PrepareKey(size);
  uint8_t bytes[32] = {};
  if (size > 0) std::memcpy(bytes, key, size);
  uint32_t* k = KeyWords();
  for (int i = 0; i < 8; ++i) k[i] = LoadLE32(bytes + 4 * i);
  SecureWipe(bytes, sizeof bytes);
  FinishKey(vector);
}

void TEnc_Gost::CodeBuffer(const uint8_t* source, uint8_t* dest, int32_t size, bool encode) {
  RunChain(GostBlocks{KeyWords()}, Mode(), encode, FeedbackBytes(), ScratchBytes(), source, dest,
           size);
}

void TEnc_Gost::DecodeUnits(const TCodingUnit* units, int32_t count) {
  RunChainBatchDecode(GostBlocks{KeyWords()}, Mode(), Vector(), FeedbackBytes(), ScratchBytes(),
                      units, count);
}

void TEnc_Gost::EncodeUnits(const TCodingUnit* units, int32_t count) {
  RunChainBatchEncode(GostBlocks{KeyWords()}, Mode(), Vector(), FeedbackBytes(), ScratchBytes(),
                      units, count);
}

}  // namespace kit
