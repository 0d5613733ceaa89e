// Fuzz target: key a cipher from the input, encipher and decipher the rest in a mode
// the input picks, and digest it in two pieces. A changed length, a failed round trip,
// a mode above 4 that writes, or split digests that differ from one-shot ones abort.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "kit/Enc_Blowfish.h"
#include "kit/Enc_Gost.h"
#include "kit/Enc_Twofish.h"
#include "kit/Hash_CheckSum.h"
#include "kit/Hash_MD.h"
#include "kit/Hash_RipeMD.h"
#include "kit/Hash_SHA.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckCipher(const uint8_t* data, size_t size) {
  const kit::TEncryptClass* classes[] = {&kit::TEnc_Blowfish::Class(), &kit::TEnc_Twofish::Class(),
                                         &kit::TEnc_Gost::Class()};
  const kit::TEncryptClass& cls = *classes[data[0] % 3];
  const uint8_t mode = data[1] % 6;
  const int32_t keySize = data[2] % 70;  // beyond every maximum, so keys get cut too
  data += 3;
  size -= 3;
  const int32_t key = std::min<int32_t>(keySize, static_cast<int32_t>(size));
  auto cipher = cls.Create();
  cipher->SetMode(mode);
  cipher->Init(data, key, nullptr);
  const std::vector<uint8_t> plain(data + key, data + size);
  const auto n = static_cast<int32_t>(plain.size());
  std::vector<uint8_t> buffer(plain.size(), 0xA5);
  cipher->EncodeBuffer(plain.data(), buffer.data(), n);
  if (mode > 4) {
    Check(buffer == std::vector<uint8_t>(plain.size(), 0xA5));
    return;
  }
  cipher->ResetChain();
  cipher->DecodeBuffer(buffer.data(), buffer.data(), n);
  Check(buffer == plain);
}

void CheckDigests(const uint8_t* data, size_t size) {
  const kit::THashClass* classes[] = {&kit::THash_MD4::Class(), &kit::THash_RipeMD160::Class(),
                                      &kit::THash_SHA::Class(), &kit::THash_CRC32::Class()};
  const auto n = static_cast<int32_t>(size);
  const int32_t cut = size > 0 ? data[0] % (n + 1) : 0;
  for (const kit::THashClass* cls : classes) {
    auto whole = cls->Create();
    whole->Init();
    whole->Update(data, n);
    whole->Final();
    auto split = cls->Create();
    split->Init();
    split->Update(data, cut);
    split->Update(data + cut, n - cut);
    split->Final();
    Check(std::memcmp(whole->DigestBytes(), split->DigestBytes(), cls->DigestSize) == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  CheckDigests(data, size);
  if (size >= 3) CheckCipher(data, size);
  return 0;
}
