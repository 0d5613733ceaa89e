// THash base class and the hex and Base64-like text forms of digests.
#include "kit/HashBase.h"

#include <cstring>

#include "kit/Coding.h"

namespace kit {

const int32_t DefaultDigestFormat = 64;

namespace {

// The base class has no digest; its "digest" is a fixed 32-byte reference block.
uint8_t kBaseReference[32] = {};

std::unique_ptr<THash> CreateBase() {
  return std::make_unique<THash>();
}

const THashClass kBaseClass{"THash", 0, kBaseReference, &CreateBase};

const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

size_t ResolveSize(const void* data, int32_t size) {
  if (size < 0) return std::strlen(static_cast<const char*>(data));
  return static_cast<size_t>(size);
}

}  // namespace

const THashClass& THash::Class() {
  return kBaseClass;
}

void THash::Update(const void*, int32_t) {}

uint8_t* THash::DigestBytes() {
  return kBaseReference;
}

std::string THash::DigestText(int32_t format) const {
  // DigestBytes is not const because ciphers overwrite digests; reading it is.
  auto* self = const_cast<THash*>(this);
  const uint8_t* bytes = self->DigestBytes();
  const int32_t size = DigestSize();
  if (format == 0) format = DefaultDigestFormat;
  if (format == 16) return BytesToHex(bytes, size);
  if (format == 64) return BytesToBase64(bytes, size);
  return std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
}

std::string THash::HashText(const THashClass& cls, void* digest, std::string_view text) {
  std::unique_ptr<THash> hash = cls.Create();
  hash->Init();
  hash->Update(text.data(), static_cast<int32_t>(text.size()));
  hash->Final();
  std::string result = hash->DigestText(0);
  if (digest != nullptr) std::memcpy(digest, hash->DigestBytes(), hash->DigestSize());
  return result;
}

std::string THash::HashBuffer(const THashClass& cls, void* digest, const void* buffer,
                              int32_t size) {
  std::unique_ptr<THash> hash = cls.Create();
  hash->Init();
  hash->Update(buffer, size);
  hash->Final();
  if (digest != nullptr) std::memcpy(digest, hash->DigestBytes(), hash->DigestSize());
  return hash->DigestText(0);
}

std::string BytesToHex(const void* data, int32_t size) {
  if (data == nullptr) return {};
  static const char kHex[] = "0123456789ABCDEF";
  const size_t n = ResolveSize(data, size);
  const auto* p = static_cast<const uint8_t*>(data);
  std::string out(2 * n, '\0');
  for (size_t i = 0; i < n; ++i) {
    out[2 * i] = kHex[p[i] >> 4];
    out[2 * i + 1] = kHex[p[i] & 15];
  }
  return out;
}

std::string BytesToBase64(const void* data, int32_t size) {
  if (data == nullptr) return {};
  const size_t n = ResolveSize(data, size);
  const auto* p = static_cast<const uint8_t*>(data);
  std::string out;
  out.reserve(4 * ((n + 2) / 3));
  for (size_t i = 0; i < n; i += 3) {
    uint32_t b = uint32_t{p[i]} << 24;
    if (i + 1 < n) b |= uint32_t{p[i + 1]} << 16;
    if (i + 2 < n) b |= uint32_t{p[i + 2]} << 8;
    // Pieces come out from the most significant down; the group stops as soon as
    // all of its remaining pieces are zero.
    while (b != 0) {
      b = Rol32(b, 6);
      out.push_back(kBase64Alphabet[b & 63]);
      b &= ~uint32_t{63};
    }
  }
  if (n % 3 == 1) out += "==";
  if (n % 3 == 2) out += "=";
  return out;
}

}  // namespace kit
