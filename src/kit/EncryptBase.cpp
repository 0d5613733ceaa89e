// TEncrypt: key setup, the password-to-key step and the chaining modes.
#include "kit/EncryptBase.h"

#include <algorithm>
#include <cstring>

#include "kit/CipherChain.h"
#include "kit/Coding.h"
#include "kit/Hash_SHA.h"

namespace kit {

// Holds the state the ciphers share and controls access to it: key schedule, start vector, running
// feedback and a keyed flag. A cipher's Init calls PrepareKey, fills the schedule and ends with
// FinishKey, which sets the flag. The public buffer calls check that flag before they pass on to
// the virtual coding methods. Feedback holds the chain state while data is coded, until ResetChain
// copies the vector back over it.
const THashClass* const DefaultCipherHashClass = &THash_SHA::Class();

namespace {

const uint8_t kBaseReference[1] = {0};

std::unique_ptr<TEncrypt> CreateBase() {
  return std::make_unique<TEncrypt>();
}

const TEncryptClass kBaseClass{"TEncrypt", 0, 0, 0, kBaseReference, &CreateBase};

// The trailing parentheses zero the array. A size of 0, as in the base class, still yields one
// byte.
std::unique_ptr<uint8_t[]> Block(int32_t size) {
  return std::unique_ptr<uint8_t[]>(new uint8_t[size > 0 ? size : 1]());
}

}  // namespace

const TEncryptClass& TEncrypt::Class() {
  return kBaseClass;
}

TEncrypt::TEncrypt() : TEncrypt(kBaseClass) {}

// The schedule is allocated in whole words with the byte count rounded up: 4256 bytes give 1064
// words, and 0 gives one word.
TEncrypt::TEncrypt(const TEncryptClass& cls)
    : hashClass_(DefaultCipherHashClass),
      maxKeySize_(cls.MaxKeySize),
      blockSize_(cls.BlockSize),
      keyScheduleSize_(cls.KeyScheduleSize),
      scratch_(Block(cls.BlockSize)),
      vector_(Block(cls.BlockSize)),
      feedback_(Block(cls.BlockSize)),
      keyWords_(new uint32_t[cls.KeyScheduleSize > 0 ? (cls.KeyScheduleSize + 3) / 4 : 1]()) {
  // Wipe is virtual, but no cipher overrides it and the base version only touches the
  // blocks allocated above.
  TEncrypt::Wipe();
}

// Clears the key material before the members release their memory.
TEncrypt::~TEncrypt() {
  TEncrypt::Wipe();
}

void TEncrypt::SetFlag(int bit, bool on) {
  if (on) {
    flags_ |= 1u << bit;
  } else {
    flags_ &= ~(1u << bit);
  }
}

void TEncrypt::EncodeBlock(uint8_t*) {}
void TEncrypt::DecodeBlock(uint8_t*) {}
// Sets no key, so a plain TEncrypt stays unkeyed and its buffer calls throw.
void TEncrypt::Init(const void*, int32_t, const void*) {}

void TEncrypt::ResetChain() {
  std::memcpy(feedback_.get(), vector_.get(), blockSize_);
}

void TEncrypt::Wipe() {
  SetFlag(kKeyedFlag, false);
  // The 0xFF fill is more than cleanup: FinishKey enciphers this block when no vector is given.
  SecureWipe(vector_.get(), blockSize_, 0xFF);
  SecureWipe(feedback_.get(), blockSize_, 0xFF);
  SecureWipe(scratch_.get(), blockSize_);
  SecureWipe(keyWords_.get(), keyScheduleSize_);
}

void TEncrypt::PrepareKey(int32_t& size) {
  SetFlag(kKeyedFlag, false);
  Wipe();
  // size is a reference, so the caller goes on with the cut value. With a limit of 32, 40 becomes
  // 32 and -1 becomes 0.
  if (size < 0) size = 0;
  if (size > maxKeySize_) size = maxKeySize_;
}

void TEncrypt::FinishKey(const void* vector) {
  if (vector != nullptr) {
    std::memcpy(vector_.get(), vector, blockSize_);
  } else {
    // vector_ still holds the fill from PrepareKey, so the default start vector is that block
    // enciphered under the new key. The schedule must be complete by this point.
    EncodeBlock(vector_.get());
  }
  std::memcpy(feedback_.get(), vector_.get(), blockSize_);
  SetFlag(kKeyedFlag, true);
}

THash& TEncrypt::HashObject() {
  // Created on first use and then kept, so later InitKey calls reuse the object and have to
  // restart it with Init.
  if (!hash_) {
    const THashClass* cls = hashClass_ != nullptr ? hashClass_ : DefaultCipherHashClass;
    hash_ = cls->Create();
  }
  return *hash_;
}

void TEncrypt::InitKey(std::string_view text, const void* vector) {
  THash& hash = HashObject();
  hash.Init();
  hash.Update(text.data(), static_cast<int32_t>(text.size()));
  hash.Final();
  // With a limit of 32 a 20-byte digest is used whole, while a 64-byte one gives only its first 32
  // bytes.
  const int32_t n = std::min(hash.DigestSize(), maxKeySize_);
  Init(hash.DigestBytes(), n, vector);
  // The digest is the key: leave only ciphertext of it behind. ECB leaves a short tail
  // plain and modes above 4 process nothing, so there the digest is cleared instead.
  EncodeBuffer(hash.DigestBytes(), hash.DigestBytes(), hash.DigestSize());
  if (mode_ >= static_cast<uint8_t>(CipherMode::ECB))
    SecureWipe(hash.DigestBytes(), hash.DigestSize());
  // Enciphering the digest may have moved the feedback on; the caller's first buffer has to start
  // from the vector.
  ResetChain();
}

void TEncrypt::CheckKeyed() const {
  if (Keyed()) return;
  // ClassType is virtual, so the message names the concrete cipher.
  const char* name = ClassType().ClassName;
  // "调用 Init() 或 InitKey() 之前没有初始化 %s！" with the class name.
  std::string message = std::string("调用 Init() 或 InitKey() 之前没有初始化 ") + name + "！";
  throw EEncryptException(message, kErrNotInitialized);
}

void TEncrypt::EncodeBuffer(const void* source, void* dest, int32_t size) {
  CheckKeyed();
  CodeBuffer(static_cast<const uint8_t*>(source), static_cast<uint8_t*>(dest), size, true);
}

void TEncrypt::DecodeBuffer(const void* source, void* dest, int32_t size) {
  CheckKeyed();
  CodeBuffer(static_cast<const uint8_t*>(source), static_cast<uint8_t*>(dest), size, false);
}

void TEncrypt::DecodeBuffers(const TCodingUnit* units, int32_t count) {
  CheckKeyed();
  DecodeUnits(units, count);
}

void TEncrypt::EncodeBuffers(const TCodingUnit* units, int32_t count) {
  CheckKeyed();
  EncodeUnits(units, count);
}

// Each unit starts from the vector, so its result does not depend on the units before it. The last
// reset puts the chain back at its start even when count is 0, which drops the state of any
// earlier EncodeBuffer sequence.
void TEncrypt::EncodeUnits(const TCodingUnit* units, int32_t count) {
  for (int32_t k = 0; k < count; ++k) {
    ResetChain();
    CodeBuffer(static_cast<const uint8_t*>(units[k].Source), static_cast<uint8_t*>(units[k].Dest),
               units[k].Size, true);
  }
  ResetChain();
}

void TEncrypt::DecodeUnits(const TCodingUnit* units, int32_t count) {
  for (int32_t k = 0; k < count; ++k) {
    ResetChain();
    CodeBuffer(static_cast<const uint8_t*>(units[k].Source), static_cast<uint8_t*>(units[k].Dest),
               units[k].Size, false);
  }
  ResetChain();
}

void TEncrypt::CodeBuffer(const uint8_t* source, uint8_t* dest, int32_t size, bool encode) {
  // Generic form through the virtual block operations.
  auto enc = [this](uint8_t* block) { EncodeBlock(block); };
  auto dec = [this](uint8_t* block) { DecodeBlock(block); };
  // The block size is a template argument, hence one branch per size. Any other size, such as the
  // base class's 0, leaves dest untouched.
  if (blockSize_ == 8) {
    const ByteBlockCipher<8, decltype(enc), decltype(dec)> cipher{enc, dec};
    RunChain(cipher, mode_, encode, feedback_.get(), scratch_.get(), source, dest, size);
  } else if (blockSize_ == 16) {
    const ByteBlockCipher<16, decltype(enc), decltype(dec)> cipher{enc, dec};
    RunChain(cipher, mode_, encode, feedback_.get(), scratch_.get(), source, dest, size);
  }
}

}  // namespace kit
