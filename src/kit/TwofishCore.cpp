// Twofish tables and key schedule.
#include "kit/TwofishCore.h"

#include <array>

namespace kit::twofish {

namespace {

// The 4-bit tables from which q0 and q1 are built.
constexpr uint8_t kQT[2][4][16] = {
    {{0x8, 0x1, 0x7, 0xD, 0x6, 0xF, 0x3, 0x2, 0x0, 0xB, 0x5, 0x9, 0xE, 0xC, 0xA, 0x4},
     {0xE, 0xC, 0xB, 0x8, 0x1, 0x2, 0x3, 0x5, 0xF, 0x4, 0xA, 0x6, 0x7, 0x0, 0x9, 0xD},
     {0xB, 0xA, 0x5, 0xE, 0x6, 0xD, 0x9, 0x0, 0xC, 0x8, 0xF, 0x3, 0x2, 0x4, 0x7, 0x1},
     {0xD, 0x7, 0xF, 0x4, 0x1, 0x2, 0x6, 0xE, 0x9, 0xB, 0x3, 0x0, 0x8, 0x5, 0xC, 0xA}},
    {{0x2, 0x8, 0xB, 0xD, 0xF, 0x7, 0x6, 0xE, 0x3, 0x1, 0x9, 0x4, 0x0, 0xA, 0xC, 0x5},
     {0x1, 0xE, 0x2, 0xB, 0x4, 0xC, 0x3, 0x7, 0x6, 0xD, 0xA, 0x5, 0xF, 0x9, 0x0, 0x8},
     {0x4, 0xC, 0x7, 0x5, 0x1, 0x6, 0x9, 0xA, 0x0, 0xE, 0xD, 0x8, 0x2, 0xB, 0x3, 0xF},
     {0xB, 0x9, 0x5, 0x1, 0xC, 0x3, 0xD, 0xE, 0x6, 0x4, 0x7, 0xF, 0x2, 0x0, 0x8, 0xA}}};

constexpr uint8_t Ror4(uint8_t x) {
  return static_cast<uint8_t>(((x >> 1) | (x << 3)) & 15);
}

// Splits x into two nibbles, mixes and substitutes them twice, then joins them with b4 on top. For
// which = 0 and x = 0 the first mix gives 0 and 0, the tables 8 and 0xE, the second mix 6 and 0xF,
// the tables 9 and 0xA, so the result is 0xA9.
constexpr uint8_t QByte(int which, uint8_t x) {
  uint8_t a = x >> 4, b = x & 15;
  // The & 15 drops the bits that a << 3 pushes past the nibble; without it b1 could index outside
  // its 16-entry row.
  uint8_t a1 = a ^ b, b1 = static_cast<uint8_t>((a ^ Ror4(b) ^ (a << 3)) & 15);
  uint8_t a2 = kQT[which][0][a1], b2 = kQT[which][1][b1];
  uint8_t a3 = a2 ^ b2, b3 = static_cast<uint8_t>((a2 ^ Ror4(b2) ^ (a2 << 3)) & 15);
  uint8_t a4 = kQT[which][2][a3], b4 = kQT[which][3][b3];
  return static_cast<uint8_t>((b4 << 4) | a4);
}

constexpr std::array<std::array<uint8_t, 256>, 2> MakeQ() {
  std::array<std::array<uint8_t, 256>, 2> q{};
  for (int w = 0; w < 2; ++w)
    for (int x = 0; x < 256; ++x) q[w][x] = QByte(w, static_cast<uint8_t>(x));
  return q;
}

// Evaluated at compile time, so HChain and Q only index finished tables.
constexpr auto kQArrays = MakeQ();

// Multiplication in GF(2^8) modulo the given polynomial (with its x^8 bit).
constexpr uint8_t GfMul(uint8_t a, uint8_t b, unsigned poly) {
  unsigned r = 0, x = a;
  for (; b; b >>= 1) {
    if (b & 1) r ^= x;
    x <<= 1;
    // The polynomial carries its own x^8 bit, so the XOR also clears bit 8 and x stays a byte:
    // 0x80 doubled is 0x100, which 0x169 turns into 0x69.
    if (x & 0x100) x ^= poly;
  }
  return static_cast<uint8_t>(r);
}

constexpr uint8_t kMDS[4][4] = {{0x01, 0xEF, 0x5B, 0x5B},
                                {0x5B, 0xEF, 0xEF, 0x01},
                                {0xEF, 0x5B, 0x01, 0xEF},
                                {0xEF, 0x01, 0xEF, 0x5B}};

constexpr uint8_t kRS[4][8] = {{0x01, 0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E},
                               {0xA4, 0x56, 0x82, 0xF3, 0x1E, 0xC6, 0x68, 0xE5},
                               {0x02, 0xA1, 0xFC, 0xC1, 0x47, 0xAE, 0x3D, 0x19},
                               {0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E, 0x03}};

inline uint8_t Byte(uint32_t w, int i) {
  return static_cast<uint8_t>(w >> (8 * i));
}

// The q/key-byte chain of h for byte position i (before the MDS matrix).
uint8_t HChain(int i, uint8_t y, const uint32_t* l, int k) {
  const auto& q0 = kQArrays[0];
  const auto& q1 = kQArrays[1];
  // Which q each stage applies, per byte position, from the last key word down.
  static constexpr int kStage4[4] = {1, 0, 0, 1};
  static constexpr int kStage3[4] = {1, 1, 0, 0};
  static constexpr int kStage2[4] = {0, 1, 0, 1};
  static constexpr int kStage1[4] = {0, 0, 1, 1};
  static constexpr int kStage0[4] = {1, 0, 1, 0};
  auto q = [&](int which, uint8_t v) { return which ? q1[v] : q0[v]; };
  // Longer keys only add stages in front: k = 4 runs all five lookups, k = 3 skips this one, and k
  // = 2 skips the next as well.
  if (k == 4) y = q(kStage4[i], y) ^ Byte(l[3], i);
  if (k >= 3) y = q(kStage3[i], y) ^ Byte(l[2], i);
  y = q(kStage2[i], y) ^ Byte(l[1], i);
  y = q(kStage1[i], y) ^ Byte(l[0], i);
  return q(kStage0[i], y);
}

}  // namespace

uint8_t Q(int which, uint8_t x) {
  return kQArrays[which != 0][x];
}

// Addition in the field is XOR, so the product is the XOR of what each column gives alone;
// BuildSchedule relies on this to split it into four tables.
uint32_t MDSMultiply(uint8_t y0, uint8_t y1, uint8_t y2, uint8_t y3) {
  const uint8_t y[4] = {y0, y1, y2, y3};
  uint32_t z = 0;
  for (int row = 0; row < 4; ++row) {
    uint8_t v = 0;
    for (int col = 0; col < 4; ++col) v ^= GfMul(kMDS[row][col], y[col], 0x169);
    z |= uint32_t{v} << (8 * row);
  }
  return z;
}

uint32_t RSMultiply(const uint8_t* m) {
  uint32_t s = 0;
  for (int row = 0; row < 4; ++row) {
    uint8_t v = 0;
    for (int col = 0; col < 8; ++col) v ^= GfMul(kRS[row][col], m[col], 0x14D);
    s |= uint32_t{v} << (8 * row);
  }
  return s;
}

uint32_t H(uint32_t x, const uint32_t* l, int k) {
  return MDSMultiply(HChain(0, Byte(x, 0), l, k), HChain(1, Byte(x, 1), l, k),
                     HChain(2, Byte(x, 2), l, k), HChain(3, Byte(x, 3), l, k));
}

void BuildSchedule(const uint8_t* key, int keyBytes, OddSubkeys odd, uint32_t* k,
                   uint32_t* tables) {
  const int n = keyBytes / 8;  // 2, 3 or 4 words of 64 bits
  uint32_t me[4] = {}, mo[4] = {}, s[4] = {};
  for (int i = 0; i < n; ++i) {
    me[i] = LoadLE32(key + 8 * i);
    mo[i] = LoadLE32(key + 8 * i + 4);
    // The S-box key words come in reverse order.
    s[n - 1 - i] = RSMultiply(key + 8 * i);
  }
  constexpr uint32_t kRho = 0x01010101u;
  for (int i = 0; i < 20; ++i) {
    // Multiplying by kRho copies a small number into all four bytes: for i = 19 the inputs are
    // 0x26262626 and 0x27272727. The sums below wrap modulo 2^32.
    const uint32_t a = H(2 * i * kRho, me, n);
    const uint32_t b = Rol32(H((2 * i + 1) * kRho, mo, n), 8);
    k[2 * i] = a + b;
    k[2 * i + 1] = Rol32(odd == OddSubkeys::Published ? a + 2 * b : a + (b >> 1), 9);
  }
  // Each table holds one byte position's chain already multiplied by its MDS column, so the XOR of
  // four entries in G equals H(x, s, n) without running the chains for every block.
  for (int x = 0; x < 256; ++x) {
    const auto v = static_cast<uint8_t>(x);
    tables[x] = MDSMultiply(HChain(0, v, s, n), 0, 0, 0);
    tables[256 + x] = MDSMultiply(0, HChain(1, v, s, n), 0, 0);
    tables[512 + x] = MDSMultiply(0, 0, HChain(2, v, s, n), 0);
    tables[768 + x] = MDSMultiply(0, 0, 0, HChain(3, v, s, n));
  }
  // These arrays hold key words and values derived from them, so they are wiped before returning,
  // but only after the table loop has finished reading s.
  SecureWipe(me, sizeof me);
  SecureWipe(mo, sizeof mo);
  SecureWipe(s, sizeof s);
}

}  // namespace kit::twofish
