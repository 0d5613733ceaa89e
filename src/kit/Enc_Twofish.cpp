// The kit's Twofish variant on the shared Twofish machinery. The key schedule block
// holds K[0..39] followed by the four keyed g tables.
#include "kit/Enc_Twofish.h"

#include <cstring>

#include "kit/CipherChain.h"
#include "kit/TwofishCore.h"

namespace kit {

namespace {

// Adapts the Twofish core templates to the TEncrypt interface. Init expands the key into the
// schedule block that the base class allocates, and single blocks, buffers and unit batches then
// all read that block. Buffers and batches go through TwofishBlocks, which hands the core's load,
// store and round functions to the shared chaining templates, so no mode logic is repeated here.
constexpr int kCycles = 15;
constexpr int kStride = 2;
constexpr int kTables = 40;

// Enciphering of the zero block with the 16-byte zero key.
const uint8_t kTwofishReference[16] = {0x1C, 0x2A, 0xEA, 0xA7, 0xE1, 0x74, 0x0C, 0xFC,
                                       0x56, 0x70, 0x04, 0xFC, 0x10, 0x6A, 0x3E, 0x33};

std::unique_ptr<TEncrypt> CreateTwofish() {
  return std::make_unique<TEnc_Twofish>();
}

// 4256 bytes are 40 subkey words plus four tables of 256 words, 1064 words in all. The base
// constructor sizes the schedule from this number, so it must change with the layout.
const TEncryptClass kTwofishClass{"TEnc_Twofish", 16, 32, 4256, kTwofishReference, &CreateTwofish};

// Borrows the schedule pointer, so it must not outlive the cipher object it was taken from.
struct TwofishBlocks {
  static constexpr int kWords = 4;
  // Two lanes of four words each fit the registers.
  static constexpr int kLanes = 2;
  const uint32_t* ks;
  void Load(const uint8_t* p, uint32_t* w) const { twofish::LoadBlock(p, w); }
  void Store(uint8_t* p, const uint32_t* w) const { twofish::StoreBlock(p, w); }
  void Enc(uint32_t* w) const { twofish::EncryptWords<kCycles, kStride>(ks, ks + kTables, w); }
  void Dec(uint32_t* w) const { twofish::DecryptWords<kCycles, kStride>(ks, ks + kTables, w); }
  template <int L>
  void EncLanes(uint32_t (*w)[4]) const {
    twofish::EncryptLanes<kCycles, kStride, L>(ks, ks + kTables, w);
  }
  template <int L>
  void DecLanes(uint32_t (*w)[4]) const {
    twofish::DecryptLanes<kCycles, kStride, L>(ks, ks + kTables, w);
  }
};

}  // namespace

const TEncryptClass& TEnc_Twofish::Class() {
  return kTwofishClass;
}

TEnc_Twofish::TEnc_Twofish() : TEncrypt(kTwofishClass) {}

void TEnc_Twofish::EncodeBlock(uint8_t* block) {
  const uint32_t* ks = KeyWords();
  twofish::EncryptBlock<kCycles, kStride>(ks, ks + kTables, block);
}

void TEnc_Twofish::DecodeBlock(uint8_t* block) {
  const uint32_t* ks = KeyWords();
  twofish::DecryptBlock<kCycles, kStride>(ks, ks + kTables, block);
}

void TEnc_Twofish::Init(const void* key, int32_t size, const void* vector) {
  // Cuts size to 0..32 through its reference parameter, which keeps the copy below inside padded.
  PrepareKey(size);
  // Keys are zero-padded to the next of 16, 24 or 32 bytes.
  uint8_t padded[32] = {};
  if (size > 0) std::memcpy(padded, key, size);
  // A 20-byte key counts as 24 with four zero bytes at its end; an empty key becomes 16 zero
  // bytes.
  const int keyBytes = size <= 16 ? 16 : (size <= 24 ? 24 : 32);
  uint32_t* ks = KeyWords();
  twofish::BuildSchedule(padded, keyBytes, twofish::OddSubkeys::ShiftRight, ks, ks + kTables);
  SecureWipe(padded, sizeof padded);
  // Must follow BuildSchedule, because a null vector makes it call EncodeBlock.
  FinishKey(vector);
}

void TEnc_Twofish::CodeBuffer(const uint8_t* source, uint8_t* dest, int32_t size, bool encode) {
  RunChain(TwofishBlocks{KeyWords()}, Mode(), encode, FeedbackBytes(), ScratchBytes(), source, dest,
           size);
}

void TEnc_Twofish::DecodeUnits(const TCodingUnit* units, int32_t count) {
  RunChainBatchDecode(TwofishBlocks{KeyWords()}, Mode(), Vector(), FeedbackBytes(), ScratchBytes(),
                      units, count);
}

void TEnc_Twofish::EncodeUnits(const TCodingUnit* units, int32_t count) {
  RunChainBatchEncode(TwofishBlocks{KeyWords()}, Mode(), Vector(), FeedbackBytes(), ScratchBytes(),
                      units, count);
}

}  // namespace kit
