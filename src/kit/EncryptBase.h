// The cipher framework: TEncrypt with its key setup and five chaining modes, the class
// descriptors that stand in for class references, and EEncryptException.
// A cipher object is used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "kit/HashBase.h"

namespace kit {

class TEncrypt;

// Chaining modes; the number is what a database header stores.
enum class CipherMode : uint8_t { XorChain = 0, CBC = 1, CFB8 = 2, OFB8 = 3, ECB = 4 };

// One buffer of a batch: Size bytes from Source to Dest (the same memory or apart).
struct TCodingUnit {
  const void* Source = nullptr;
  void* Dest = nullptr;
  int32_t Size = 0;
};

// Class-level data (GetSizes) and the virtual constructor of one cipher class.
struct TEncryptClass {
  const char* ClassName;
  int32_t BlockSize;
  int32_t MaxKeySize;
  int32_t KeyScheduleSize;
  // Fixed reference result kept with the class (nothing in the system evaluates it).
  const uint8_t* ReferenceResult;
  std::unique_ptr<TEncrypt> (*Create)();
};

// Digest class used by InitKey unless a cipher is given another: THash_SHA.
extern const THashClass* const DefaultCipherHashClass;

class EEncryptException : public std::runtime_error {
 public:
  EEncryptException(const std::string& message, int32_t errorCode, int32_t helpContext = 0)
      : std::runtime_error(message), errorCode_(errorCode), helpContext_(helpContext) {}
  int32_t ErrorCode() const { return errorCode_; }
  int32_t HelpContext() const { return helpContext_; }

 private:
  int32_t errorCode_;
  int32_t helpContext_;
};

// ErrorCode of the exception raised when a cipher is used before it has a key.
inline constexpr int32_t kErrNotInitialized = 3;

class TEncrypt {
 public:
  // Bit of the flags that marks a keyed cipher.
  static constexpr int kKeyedFlag = 9;

  TEncrypt();
  TEncrypt(const TEncrypt&) = delete;
  TEncrypt& operator=(const TEncrypt&) = delete;
  // Wipes all key material before the blocks are released.
  virtual ~TEncrypt();

  static const TEncryptClass& Class();
  virtual const TEncryptClass& ClassType() const { return Class(); }

  virtual void SetFlag(int bit, bool on);
  bool GetFlag(int bit) const { return (flags_ >> bit) & 1u; }
  bool Keyed() const { return GetFlag(kKeyedFlag); }

  // One block in place; the base class does nothing.
  virtual void EncodeBlock(uint8_t* block);
  virtual void DecodeBlock(uint8_t* block);

  // Keys the cipher from `size` key bytes (cut to MaxKeySize, negative = 0). With a
  // null `vector` the vector becomes E_K(FF..FF); otherwise its first BlockSize bytes.
  virtual void Init(const void* key, int32_t size, const void* vector);
  // Restarts the chain: feedback := vector.
  virtual void ResetChain();
  // Unkeyed; vector and feedback FF bytes, scratch and key schedule zero.
  virtual void Wipe();

  // Keys the cipher from the digest of `text` (by default its SHA-0 digest, 20 bytes).
  void InitKey(std::string_view text, const void* vector = nullptr);

  // Enciphers or deciphers `size` bytes in the current mode; `source` and `dest` may be
  // the same memory; the length is unchanged. Throws EEncryptException (ErrorCode 3)
  // when unkeyed, writing nothing. A mode above 4 leaves `dest` untouched.
  void EncodeBuffer(const void* source, void* dest, int32_t size);
  void DecodeBuffer(const void* source, void* dest, int32_t size);
  // Deciphers `count` independent buffers in the current mode, each from the vector
  // as ResetChain followed by DecodeBuffer would, with the same bytes; afterwards the
  // feedback is the vector. The buffers must not overlap one another. Several short
  // buffers (the fields of a record, a run of records) go faster this way than one
  // by one. Throws like DecodeBuffer when unkeyed.
  void DecodeBuffers(const TCodingUnit* units, int32_t count);
  // Enciphers `count` independent buffers the same way: each from the vector as
  // ResetChain followed by EncodeBuffer would, the feedback left at the vector. The
  // blocks of one buffer are enciphered one after the other in the chained modes,
  // but blocks of different buffers side by side.
  void EncodeBuffers(const TCodingUnit* units, int32_t count);

  // The digest object used by InitKey, created from the hash class on first use.
  THash& HashObject();
  void SetHashClass(const THashClass* cls) { hashClass_ = cls; }
  const THashClass* HashClass() const { return hashClass_; }

  uint8_t Mode() const { return mode_; }
  void SetMode(uint8_t mode) { mode_ = mode; }
  void SetMode(CipherMode mode) { mode_ = static_cast<uint8_t>(mode); }

  int32_t BlockSize() const { return blockSize_; }
  int32_t MaxKeySize() const { return maxKeySize_; }
  int32_t KeyScheduleSize() const { return keyScheduleSize_; }
  const uint8_t* Vector() const { return vector_.get(); }
  const uint8_t* Feedback() const { return feedback_.get(); }
  const uint8_t* Scratch() const { return scratch_.get(); }
  const uint8_t* KeySchedule() const { return reinterpret_cast<const uint8_t*>(keyWords_.get()); }

 protected:
  // Ciphers pass their own class so that the blocks get their sizes.
  explicit TEncrypt(const TEncryptClass& cls);

  // Clears the key, wipes, and clamps `size` to 0..MaxKeySize.
  void PrepareKey(int32_t& size);
  // Sets the vector (given, or E_K(FF..FF)), feedback := vector, marks the cipher keyed.
  void FinishKey(const void* vector);

  // The chaining-mode work of EncodeBuffer/DecodeBuffer after the key check. The base
  // version goes through the virtual block operations; ciphers override it with an
  // inlined copy of the same modes.
  virtual void CodeBuffer(const uint8_t* source, uint8_t* dest, int32_t size, bool encode);
  // The work of DecodeBuffers after the key check; the base version runs the units one
  // by one through ResetChain and CodeBuffer.
  virtual void DecodeUnits(const TCodingUnit* units, int32_t count);
  // The same for EncodeBuffers.
  virtual void EncodeUnits(const TCodingUnit* units, int32_t count);

  uint32_t* KeyWords() { return keyWords_.get(); }
  uint8_t* VectorBytes() { return vector_.get(); }
  uint8_t* FeedbackBytes() { return feedback_.get(); }
  uint8_t* ScratchBytes() { return scratch_.get(); }

 private:
  void CheckKeyed() const;

  uint8_t mode_ = 0;
  std::unique_ptr<THash> hash_;
  const THashClass* hashClass_;
  int32_t maxKeySize_;
  int32_t blockSize_;
  int32_t keyScheduleSize_;
  std::unique_ptr<uint8_t[]> scratch_;
  std::unique_ptr<uint8_t[]> vector_;
  std::unique_ptr<uint8_t[]> feedback_;
  // The key schedule, held as 32-bit words (every schedule size is a multiple of 4).
  std::unique_ptr<uint32_t[]> keyWords_;
  uint32_t flags_ = 0;
};

}  // namespace kit
