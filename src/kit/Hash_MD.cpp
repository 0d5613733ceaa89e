// MD4 and the block buffering shared by the MD family.
#include "kit/Hash_MD.h"

#include <cstring>

#include "kit/Coding.h"

namespace kit {

namespace {

// MD4 of "abc".
const uint8_t kMD4Reference[16] = {0xa4, 0x48, 0x01, 0x7a, 0xaf, 0x21, 0xd8, 0x52,
                                   0x5f, 0xc1, 0x0a, 0xe8, 0x7a, 0xa6, 0x72, 0x9d};

std::unique_ptr<THash> CreateMD4() {
  return std::make_unique<THash_MD4>();
}

// DigestSize is 16, so readers of DigestBytes take only the first four state words, although the
// shared state array holds five.
const THashClass kMD4Class{"THash_MD4", 16, kMD4Reference, &CreateMD4};

// Majority: a result bit is set when at least two inputs have it set. For bits 1, 0, 1 the left
// term gives 1 & (0 | 1) = 1.
#define MD4_G(x, y, z) (((x) & ((y) | (z))) | ((y) & (z)))
#define MD4_H(x, y, z) ((x) ^ ((y) ^ (z)))
// The newest word (b) enters last so that it heads the shortest chain of operations.
#define MD4_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
// Writes only its argument a. Callers rotate the names as a, d, c, b, so the word just made is b
// of the next step, and no values have to be moved.
#define MD4_STEP(f, a, b, c, d, x, s) a = Rol32((a + (x)) + f(b, c, d), s)

inline void MD4Compress(uint32_t* state, const uint8_t* p) {
  // Message words are read straight from the block where each step needs them.
  auto x = [p](int i) { return LoadLE32(p + 4 * i); };
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

  MD4_STEP(MD4_F, a, b, c, d, x(0), 3);
  MD4_STEP(MD4_F, d, a, b, c, x(1), 7);
  MD4_STEP(MD4_F, c, d, a, b, x(2), 11);
  MD4_STEP(MD4_F, b, c, d, a, x(3), 19);
  MD4_STEP(MD4_F, a, b, c, d, x(4), 3);
  MD4_STEP(MD4_F, d, a, b, c, x(5), 7);
  MD4_STEP(MD4_F, c, d, a, b, x(6), 11);
  MD4_STEP(MD4_F, b, c, d, a, x(7), 19);
  MD4_STEP(MD4_F, a, b, c, d, x(8), 3);
  MD4_STEP(MD4_F, d, a, b, c, x(9), 7);
  MD4_STEP(MD4_F, c, d, a, b, x(10), 11);
  MD4_STEP(MD4_F, b, c, d, a, x(11), 19);
  MD4_STEP(MD4_F, a, b, c, d, x(12), 3);
  MD4_STEP(MD4_F, d, a, b, c, x(13), 7);
  MD4_STEP(MD4_F, c, d, a, b, x(14), 11);
  MD4_STEP(MD4_F, b, c, d, a, x(15), 19);

  const uint32_t k2 = 0x5A827999u;
  // The second round walks the block as a 4 by 4 table by columns: words 0, 4, 8, 12, then 1, 5,
  // 9, 13. The round constant is added to the word so that one step macro serves all rounds.
  MD4_STEP(MD4_G, a, b, c, d, x(0) + k2, 3);
  MD4_STEP(MD4_G, d, a, b, c, x(4) + k2, 5);
  MD4_STEP(MD4_G, c, d, a, b, x(8) + k2, 9);
  MD4_STEP(MD4_G, b, c, d, a, x(12) + k2, 13);
  MD4_STEP(MD4_G, a, b, c, d, x(1) + k2, 3);
  MD4_STEP(MD4_G, d, a, b, c, x(5) + k2, 5);
  MD4_STEP(MD4_G, c, d, a, b, x(9) + k2, 9);
  MD4_STEP(MD4_G, b, c, d, a, x(13) + k2, 13);
  MD4_STEP(MD4_G, a, b, c, d, x(2) + k2, 3);
  MD4_STEP(MD4_G, d, a, b, c, x(6) + k2, 5);
  MD4_STEP(MD4_G, c, d, a, b, x(10) + k2, 9);
  MD4_STEP(MD4_G, b, c, d, a, x(14) + k2, 13);
  MD4_STEP(MD4_G, a, b, c, d, x(3) + k2, 3);
  MD4_STEP(MD4_G, d, a, b, c, x(7) + k2, 5);
  MD4_STEP(MD4_G, c, d, a, b, x(11) + k2, 9);
  MD4_STEP(MD4_G, b, c, d, a, x(15) + k2, 13);

  const uint32_t k3 = 0x6ED9EBA1u;
  // The word index is the step number with its four bits reversed: step 1 (0001) reads word 8
  // (1000), step 3 (0011) reads word 12 (1100).
  MD4_STEP(MD4_H, a, b, c, d, x(0) + k3, 3);
  MD4_STEP(MD4_H, d, a, b, c, x(8) + k3, 9);
  MD4_STEP(MD4_H, c, d, a, b, x(4) + k3, 11);
  MD4_STEP(MD4_H, b, c, d, a, x(12) + k3, 15);
  MD4_STEP(MD4_H, a, b, c, d, x(2) + k3, 3);
  MD4_STEP(MD4_H, d, a, b, c, x(10) + k3, 9);
  MD4_STEP(MD4_H, c, d, a, b, x(6) + k3, 11);
  MD4_STEP(MD4_H, b, c, d, a, x(14) + k3, 15);
  MD4_STEP(MD4_H, a, b, c, d, x(1) + k3, 3);
  MD4_STEP(MD4_H, d, a, b, c, x(9) + k3, 9);
  MD4_STEP(MD4_H, c, d, a, b, x(5) + k3, 11);
  MD4_STEP(MD4_H, b, c, d, a, x(13) + k3, 15);
  MD4_STEP(MD4_H, a, b, c, d, x(3) + k3, 3);
  MD4_STEP(MD4_H, d, a, b, c, x(11) + k3, 9);
  MD4_STEP(MD4_H, c, d, a, b, x(7) + k3, 11);
  MD4_STEP(MD4_H, b, c, d, a, x(15) + k3, 15);

  // Adding the starting state keeps the compression from being run backwards; the steps alone are
  // invertible.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

}  // namespace

const THashClass& THash_MD4::Class() {
  return kMD4Class;
}

THash_MD4::~THash_MD4() {
  SecureWipe(state_, sizeof state_);
  SecureWipe(buffer_, sizeof buffer_);
}

void THash_MD4::Init() {
  std::memset(buffer_, 0, sizeof buffer_);
  state_[0] = 0x67452301u;
  state_[1] = 0xEFCDAB89u;
  state_[2] = 0x98BADCFEu;
  state_[3] = 0x10325476u;
  // MD4 never reads this fifth word; the five-word digests that inherit Init start from it.
  state_[4] = 0xC3D2E1F0u;
  count_ = 0;
}

void THash_MD4::TransformBlock(const uint8_t* block) {
  MD4Compress(state_, block);
}

// Calls the MD4 compression directly, not the virtual TransformBlock, so a derived digest must
// override both methods or its whole blocks would be compressed as MD4.
void THash_MD4::TransformBlocks(const uint8_t* data, int32_t count) {
  for (int32_t i = 0; i < count; ++i) MD4Compress(state_, data + 64 * i);
}

// Tops up a partly filled buffer, compresses whole blocks straight from the input and keeps the
// rest. With 60 bytes pending, 100 more give 4 to fill the buffer, 64 compressed in place and 32
// buffered.
void THash_MD4::Update(const void* data, int32_t size) {
  if (size <= 0) return;
  const auto* p = static_cast<const uint8_t*>(data);
  // Must be taken before count_ grows. The unsigned cast keeps it in 0..63 even when the counter
  // has turned negative.
  const int32_t index = static_cast<int32_t>(static_cast<uint32_t>(count_) % 64);
  // The byte count wraps like the 32-bit counter it is.
  count_ = static_cast<int32_t>(static_cast<uint32_t>(count_) + static_cast<uint32_t>(size));
  if (index > 0) {
    const int32_t room = 64 - index;
    // A size equal to room falls through and is compressed, so the buffer is never left full and
    // PadAndFinish always has space for its 0x80 byte.
    if (size < room) {
      std::memcpy(buffer_ + index, p, size);
      return;
    }
    std::memcpy(buffer_ + index, p, room);
    TransformBlock(buffer_);
    p += room;
    size -= room;
  }
  if (size >= 64) {
    TransformBlocks(p, size / 64);
    p += (size / 64) * 64;
    size %= 64;
  }
  if (size > 0) std::memcpy(buffer_, p, size);
}

void THash_MD4::PadAndFinish(bool bigEndianLength) {
  const uint32_t index = static_cast<uint32_t>(count_) % 64;
  buffer_[index] = 0x80;
  std::memset(buffer_ + index + 1, 0, 63 - index);
  // The length needs bytes 56 to 63. With 55 bytes pending the 0x80 lands at 55 and one block is
  // enough; with 56 it lands in the length field, so this block goes out and a zeroed one carries
  // the length.
  if (index >= 56) {
    TransformBlock(buffer_);
    std::memset(buffer_, 0, sizeof buffer_);
  }
  const uint32_t bits = static_cast<uint32_t>(count_) * 8u;
  // The length is a 64-bit field, so its low word comes first in little-endian and last in
  // big-endian. For "abc" the low word is 24.
  if (bigEndianLength) {
    StoreBE32(buffer_ + 56, 0);
    StoreBE32(buffer_ + 60, bits);
  } else {
    StoreLE32(buffer_ + 56, bits);
    StoreLE32(buffer_ + 60, 0);
  }
  TransformBlock(buffer_);
  std::memset(buffer_, 0, sizeof buffer_);
}

// The words become digest bytes in place, which is what DigestBytes returns; 0x67452301 in
// little-endian reads 01 23 45 67. They no longer serve as chaining values, so Init must come
// before the next message.
void THash_MD4::StoreStateWords(bool bigEndian) {
  uint8_t bytes[sizeof state_];
  for (int i = 0; i < 5; ++i) {
    if (bigEndian) {
      StoreBE32(bytes + 4 * i, state_[i]);
    } else {
      StoreLE32(bytes + 4 * i, state_[i]);
    }
  }
  std::memcpy(state_, bytes, sizeof state_);
  SecureWipe(bytes, sizeof bytes);
}

void THash_MD4::Final() {
  PadAndFinish(false);
  StoreStateWords(false);
}

}  // namespace kit
