// Throughput of the kit's digests and ciphers next to OpenSSL and zlib on the same
// buffers: 16 MiB in one go, one 65-byte stored field with a chain reset before it,
// and a batch of 65-byte fields deciphered in one call (as a run of records is).
#include <benchmark/benchmark.h>
#include <openssl/blowfish.h>
#include <openssl/md4.h>
#include <openssl/ripemd.h>
#include <openssl/sha.h>
#include <zlib.h>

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

// 16 * 2^20 = 16,777,216 bytes.
constexpr int32_t kLarge = 16 << 20;
// One byte more than a multiple of 8 and of 16 (65 = 8 * 8 + 1 = 4 * 16 + 1), so for block sizes
// of 8 or 16 a field ends in a partial block.
constexpr int32_t kField = 65;

// One buffer, built on first use and shared by the benchmarks. The cipher benchmarks write to it
// in place, so its contents depend on what ran before. That does no harm as long as only speed is
// measured, but no benchmark may expect particular bytes. Its size must not change, since
// BatchUnits hands out pointers into it.
std::vector<uint8_t>& Buffer() {
  static std::vector<uint8_t> buffer = [] {
    std::vector<uint8_t> b(kLarge + 64);
    // Spreads the index over the byte range without a random generator, so the start contents are
    // the same in each run: byte 0 is 0, byte 1 is 187.
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
    return b;
  }();
  return buffer;
}

// ---- digests ----

template <typename Hash>
void KitDigest(benchmark::State& state) {
  auto& buf = Buffer();
  // One object serves all iterations, so each pass has to begin with Init and end with Final
  // before the digest is read.
  Hash h;
  for (auto _ : state) {
    h.Init();
    h.Update(buf.data(), kLarge);
    h.Final();
    // Makes the digest count as used, so that the compiler cannot drop the hashing.
    benchmark::DoNotOptimize(h.DigestBytes());
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kLarge});
}

// These small functions give each template instance a plain name, which becomes the name in the
// report.
void BM_Kit_SHA0(benchmark::State& s) {
  KitDigest<kit::THash_SHA>(s);
}
void BM_Kit_MD4(benchmark::State& s) {
  KitDigest<kit::THash_MD4>(s);
}
void BM_Kit_RipeMD160(benchmark::State& s) {
  KitDigest<kit::THash_RipeMD160>(s);
}
void BM_Kit_CRC32(benchmark::State& s) {
  KitDigest<kit::THash_CRC32>(s);
}
// Has no counterpart from another library among the benchmarks below.
void BM_Kit_XOR32(benchmark::State& s) {
  KitDigest<kit::THash_XOR32>(s);
}

// Registered just ahead of BM_Kit_SHA0 as its yardstick. The digests themselves are not compared,
// only the speed.
void BM_OpenSSL_SHA1(benchmark::State& state) {
  auto& buf = Buffer();
  uint8_t d[20];
  for (auto _ : state) {
    SHA1(buf.data(), kLarge, d);
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kLarge});
  // The label is drawn from the text of the environment variable alone and not from the processor.
  // The null test comes first because strstr must not be given a null pointer.
  const char* cap = std::getenv("OPENSSL_ia32cap");
  state.SetLabel(cap != nullptr && std::strstr(cap, "0x20000000") ? "SHA instructions off"
                                                                  : "SHA instructions ON");
}

void BM_OpenSSL_MD4(benchmark::State& state) {
  auto& buf = Buffer();
  uint8_t d[16];
  for (auto _ : state) {
    MD4(buf.data(), kLarge, d);
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kLarge});
}

void BM_OpenSSL_RipeMD160(benchmark::State& state) {
  auto& buf = Buffer();
  uint8_t d[20];
  for (auto _ : state) {
    RIPEMD160(buf.data(), kLarge, d);
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kLarge});
}

void BM_Zlib_CRC32(benchmark::State& state) {
  auto& buf = Buffer();
  for (auto _ : state) {
    // A CRC in zlib starts from 0, and the whole buffer goes through in one call.
    uLong crc = crc32(0L, buf.data(), kLarge);
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kLarge});
}

// ---- ciphers ----

template <typename Cipher>
std::unique_ptr<kit::TEncrypt> KeyedCipher(uint8_t mode) {
  // The mode is set before the key, and the object is returned as the base class, so the
  // benchmarks below make the same calls for each cipher. The mode comes from the Arg given at
  // registration.
  auto c = std::make_unique<Cipher>();
  c->SetMode(mode);
  c->InitKey("wkp");
  return c;
}

template <typename Cipher>
void KitCipherLarge(benchmark::State& state) {
  auto c = KeyedCipher<Cipher>(static_cast<uint8_t>(state.range(0)));
  auto& buf = Buffer();
  for (auto _ : state) {
    c->EncodeBuffer(buf.data(), buf.data(), kLarge);
    // Resets the chain so that the next pass does not carry on from the end of this one. With one
    // reset per 16 MiB its cost disappears, unlike in the field benchmark.
    c->ResetChain();
    // Forces the bytes written in place to count as observed, since nothing reads them afterwards.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kLarge});
}

// One stored field: the engine resets the chain and enciphers in place.
template <typename Cipher>
void KitCipherField(benchmark::State& state) {
  auto c = KeyedCipher<Cipher>(static_cast<uint8_t>(state.range(0)));
  uint8_t field[kField];
  // Works on a local copy, so the shared buffer is untouched. The field is enciphered again and
  // again, each pass taking the output of the last.
  std::memcpy(field, Buffer().data(), kField);
  for (auto _ : state) {
    // The reset is timed on purpose: it is part of the cost of each field.
    c->ResetChain();
    c->EncodeBuffer(field, field, kField);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kField});
}

template <typename Cipher>
void KitDecipherLarge(benchmark::State& state) {
  auto c = KeyedCipher<Cipher>(static_cast<uint8_t>(state.range(0)));
  auto& buf = Buffer();
  for (auto _ : state) {
    // The input need not be real ciphertext: the buffer holds whatever the earlier benchmarks
    // left, and deciphering it takes the same block operations.
    c->DecodeBuffer(buf.data(), buf.data(), kLarge);
    c->ResetChain();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kLarge});
}

template <typename Cipher>
void KitDecipherField(benchmark::State& state) {
  auto c = KeyedCipher<Cipher>(static_cast<uint8_t>(state.range(0)));
  uint8_t field[kField];
  std::memcpy(field, Buffer().data(), kField);
  for (auto _ : state) {
    c->ResetChain();
    c->DecodeBuffer(field, field, kField);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kField});
}

// A batch of kBatch fields of 65 bytes, laid out with a stride of 72 bytes so that the
// OpenSSL anchor, which reads a padded last block, works on the same layout.
constexpr int kBatch = 256;
// 65 rounded up to the next multiple of 8, or nine Blowfish blocks. Field i begins at i * 72, so
// the last one, 255, begins at 18,360, well inside the buffer.
constexpr int kStride = 72;

// Describes the batch as units whose source and destination are the same, so it is processed in
// place. The units point into Buffer() and own nothing.
std::vector<kit::TCodingUnit> BatchUnits() {
  std::vector<kit::TCodingUnit> units(kBatch);
  for (int i = 0; i < kBatch; ++i) {
    uint8_t* p = Buffer().data() + i * kStride;
    units[i] = {p, p, kField};
  }
  return units;
}

template <typename Cipher>
void KitDecipherBatch(benchmark::State& state) {
  auto c = KeyedCipher<Cipher>(static_cast<uint8_t>(state.range(0)));
  const auto units = BatchUnits();
  for (auto _ : state) {
    // One call for all 256 units, with no ResetChain from here between them.
    c->DecodeBuffers(units.data(), kBatch);
    benchmark::ClobberMemory();
  }
  // Counts only the field bytes, 65 * 256 = 16,640 per iteration, and not the seven bytes of
  // padding after each field.
  state.SetBytesProcessed(state.iterations() * int64_t{kField} * kBatch);
}

// The same batch enciphered: each field's chain block after block, the fields side by
// side (what an append does with a record's slots).
template <typename Cipher>
void KitEncipherBatch(benchmark::State& state) {
  auto c = KeyedCipher<Cipher>(static_cast<uint8_t>(state.range(0)));
  const auto units = BatchUnits();
  for (auto _ : state) {
    c->EncodeBuffers(units.data(), kBatch);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kField} * kBatch);
}

// The batch one EncodeBuffer call per field, the anchor of the batch above.
template <typename Cipher>
void KitEncipherBatchOneByOne(benchmark::State& state) {
  auto c = KeyedCipher<Cipher>(static_cast<uint8_t>(state.range(0)));
  const auto units = BatchUnits();
  for (auto _ : state) {
    for (const kit::TCodingUnit& unit : units) {
      // Each field starts a fresh chain, so the reset belongs inside the inner loop. Outside it, a
      // field would continue the chain of the one before.
      c->ResetChain();
      c->EncodeBuffer(unit.Source, unit.Dest, unit.Size);
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kField} * kBatch);
}

// From here on, wrappers bind each template to a cipher and pass the state through, including the
// mode argument.
void BM_Kit_Blowfish_Encipher_Batch65(benchmark::State& s) {
  KitEncipherBatch<kit::TEnc_Blowfish>(s);
}
void BM_Kit_Blowfish_Encipher_Batch65_OneByOne(benchmark::State& s) {
  KitEncipherBatchOneByOne<kit::TEnc_Blowfish>(s);
}

void BM_Kit_Blowfish_Decipher_16MiB(benchmark::State& s) {
  KitDecipherLarge<kit::TEnc_Blowfish>(s);
}
void BM_Kit_Twofish_Decipher_16MiB(benchmark::State& s) {
  KitDecipherLarge<kit::TEnc_Twofish>(s);
}
void BM_Kit_Gost_Decipher_16MiB(benchmark::State& s) {
  KitDecipherLarge<kit::TEnc_Gost>(s);
}
void BM_Kit_Blowfish_Decipher_Field65(benchmark::State& s) {
  KitDecipherField<kit::TEnc_Blowfish>(s);
}
void BM_Kit_Blowfish_Decipher_Batch65(benchmark::State& s) {
  KitDecipherBatch<kit::TEnc_Blowfish>(s);
}
void BM_Kit_Twofish_Decipher_Batch65(benchmark::State& s) {
  KitDecipherBatch<kit::TEnc_Twofish>(s);
}
void BM_Kit_Gost_Decipher_Batch65(benchmark::State& s) {
  KitDecipherBatch<kit::TEnc_Gost>(s);
}

void BM_Kit_Blowfish_16MiB(benchmark::State& s) {
  KitCipherLarge<kit::TEnc_Blowfish>(s);
}
void BM_Kit_Twofish_16MiB(benchmark::State& s) {
  KitCipherLarge<kit::TEnc_Twofish>(s);
}
void BM_Kit_Gost_16MiB(benchmark::State& s) {
  KitCipherLarge<kit::TEnc_Gost>(s);
}
void BM_Kit_Blowfish_Field65(benchmark::State& s) {
  KitCipherField<kit::TEnc_Blowfish>(s);
}
void BM_Kit_Twofish_Field65(benchmark::State& s) {
  KitCipherField<kit::TEnc_Twofish>(s);
}
void BM_Kit_Gost_Field65(benchmark::State& s) {
  KitCipherField<kit::TEnc_Gost>(s);
}

// Expands the key once, on the first call, and keeps it in a static; later calls return the same
// schedule. The password is hashed with the kit's own digest to 20 bytes, which serve as the
// Blowfish key. It is the same password that KeyedCipher uses.
BF_KEY& OpenSSLKey() {
  static BF_KEY key = [] {
    BF_KEY k;
    uint8_t digest[20];
    kit::THash::HashText(kit::THash_SHA::Class(), digest, "wkp");
    BF_set_key(&k, 20, digest);
    return k;
  }();
  return key;
}

// OpenSSL's Blowfish in CBC over the large buffer, in one direction (BF_ENCRYPT, BF_DECRYPT).
void OpenSSLBlowfishLarge(benchmark::State& state, int direction) {
  auto& buf = Buffer();
  for (auto _ : state) {
    // BF_cbc_encrypt writes the last cipher block back into the vector, so it is set anew in each
    // pass; otherwise a pass would continue the chain of the one before.
    uint8_t iv[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    BF_cbc_encrypt(buf.data(), buf.data(), kLarge, &OpenSSLKey(), iv, direction);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kLarge});
}

// The same over one field.
void OpenSSLBlowfishField(benchmark::State& state, int direction) {
  // CBC pads the last block, so the field needs a whole block of room.
  uint8_t field[72] = {};
  std::memcpy(field, Buffer().data(), kField);
  // The constant stays intact and is copied into iv for each call, because the call changes the
  // vector it is given. This plays the part of ResetChain in the kit's field benchmark.
  const uint8_t vector[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  for (auto _ : state) {
    uint8_t iv[8];
    std::memcpy(iv, vector, 8);
    BF_cbc_encrypt(field, field, kField, &OpenSSLKey(), iv, direction);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kField});
}

void BM_OpenSSL_Blowfish_CBC_16MiB(benchmark::State& state) {
  OpenSSLBlowfishLarge(state, BF_ENCRYPT);
}
void BM_OpenSSL_Blowfish_CBC_Field65(benchmark::State& state) {
  OpenSSLBlowfishField(state, BF_ENCRYPT);
}
void BM_OpenSSL_Blowfish_CBC_Decipher_16MiB(benchmark::State& state) {
  OpenSSLBlowfishLarge(state, BF_DECRYPT);
}
void BM_OpenSSL_Blowfish_CBC_Decipher_Field65(benchmark::State& state) {
  OpenSSLBlowfishField(state, BF_DECRYPT);
}

// The batch of fields one CBC call each (OpenSSL has no call for several buffers).
void BM_OpenSSL_Blowfish_CBC_Decipher_Batch65(benchmark::State& state) {
  const uint8_t vector[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      // A new vector per field keeps the chains separate, as in the kit's batches.
      uint8_t iv[8];
      std::memcpy(iv, vector, 8);
      // The same positions as in BatchUnits. The padded last block ends at byte 72, exactly where
      // the next field begins, so the fields do not touch.
      uint8_t* p = Buffer().data() + i * kStride;
      BF_cbc_encrypt(p, p, kField, &OpenSSLKey(), iv, BF_DECRYPT);
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kField} * kBatch);
}

}  // namespace

// Benchmarks run in the order of registration, so an OpenSSL or zlib anchor stands right before
// the kit's version of the same work.
BENCHMARK(BM_OpenSSL_SHA1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kit_SHA0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSSL_MD4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kit_MD4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSSL_RipeMD160)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kit_RipeMD160)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zlib_CRC32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kit_CRC32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kit_XOR32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSSL_Blowfish_CBC_16MiB)->Unit(benchmark::kMillisecond);
// Argument: chaining mode (0 XorChain as every database uses, 1 CBC like the anchor).
BENCHMARK(BM_Kit_Blowfish_16MiB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// Twofish and Gost have no anchor here, so they run in mode 0 only.
BENCHMARK(BM_Kit_Twofish_16MiB)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kit_Gost_16MiB)->Arg(0)->Unit(benchmark::kMillisecond);
// The field benchmarks set no unit and report in nanoseconds, the library's default.
BENCHMARK(BM_OpenSSL_Blowfish_CBC_Field65);
BENCHMARK(BM_Kit_Blowfish_Field65)->Arg(0)->Arg(1);
BENCHMARK(BM_Kit_Twofish_Field65)->Arg(0);
BENCHMARK(BM_Kit_Gost_Field65)->Arg(0);
// Deciphering, where blocks are independent and go through the rounds side by side.
BENCHMARK(BM_OpenSSL_Blowfish_CBC_Decipher_16MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kit_Blowfish_Decipher_16MiB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kit_Twofish_Decipher_16MiB)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kit_Gost_Decipher_16MiB)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSSL_Blowfish_CBC_Decipher_Field65);
BENCHMARK(BM_Kit_Blowfish_Decipher_Field65)->Arg(0);
BENCHMARK(BM_OpenSSL_Blowfish_CBC_Decipher_Batch65);
BENCHMARK(BM_Kit_Blowfish_Decipher_Batch65)->Arg(0);
BENCHMARK(BM_Kit_Twofish_Decipher_Batch65)->Arg(0);
BENCHMARK(BM_Kit_Gost_Decipher_Batch65)->Arg(0);
// The one-by-one run comes first, as the yardstick for the batched call after it.
BENCHMARK(BM_Kit_Blowfish_Encipher_Batch65_OneByOne)->Arg(0);
BENCHMARK(BM_Kit_Blowfish_Encipher_Batch65)->Arg(0);

// Supplies main, which reads the library's command-line flags and runs the benchmarks registered
// above.
BENCHMARK_MAIN();
