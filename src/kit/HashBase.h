// The digest framework: the THash base class, the class descriptors that stand in
// for class references, and the text forms of digests. Objects are single-threaded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kit {

class THash;

// Class-level data and the virtual constructor of one digest class.
struct THashClass {
  const char* ClassName;
  int32_t DigestSize;
  // Fixed reference result kept with the class (nothing in the system evaluates it).
  const uint8_t* ReferenceResult;
  std::unique_ptr<THash> (*Create)();
};

// Format selected by DigestText(0): 64, the Base64-like form.
extern const int32_t DefaultDigestFormat;

class THash {
 public:
  THash() = default;
  THash(const THash&) = delete;
  THash& operator=(const THash&) = delete;
  virtual ~THash() = default;

  static const THashClass& Class();
  virtual const THashClass& ClassType() const { return Class(); }

  virtual void Init() {}
  virtual void Update(const void* data, int32_t size);
  virtual void Final() {}
  // Digest bytes, DigestSize() of them, valid after Final. Writable: a cipher
  // overwrites the digest it was keyed from.
  virtual uint8_t* DigestBytes();
  int32_t DigestSize() const { return ClassType().DigestSize; }

  // 0 = DefaultDigestFormat, 16 = hex, 64 = Base64-like, anything else = raw bytes.
  std::string DigestText(int32_t format) const;

  // Digest of `text` as DigestText(0); the digest bytes are copied to `digest`
  // (DigestSize bytes) when it is not null.
  static std::string HashText(const THashClass& cls, void* digest, std::string_view text);
  static std::string HashBuffer(const THashClass& cls, void* digest, const void* buffer,
                                int32_t size);
};

// Upper-case hex, two characters per byte. Null data gives ""; a negative size means
// the zero-terminated text at `data`.
std::string BytesToHex(const void* data, int32_t size);
// The kit's Base64-like form: standard alphabet, but trailing zero 6-bit pieces of each
// three-byte group are not written. Null and negative sizes as for BytesToHex.
std::string BytesToBase64(const void* data, int32_t size);

}  // namespace kit
