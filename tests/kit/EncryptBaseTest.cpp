/*
 * Tests the chaining, batching, key setup and wiping that the Blowfish, Twofish and GOST ciphers
 * share. CipherModes runs for each cipher in modes 0 to 4 and compares buffer calls with
 * ReferenceCode, which builds each mode from single-block operations; CipherContract runs once per
 * cipher and covers keys, vectors and refused calls. The CipherChaining tests work out particular
 * cases by hand. A cipher carries its feedback from one call to the next, so results can be
 * compared only when both sides start from the same feedback, often by way of ResetChain.
 */
#include "kit/EncryptBase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "kit/Enc_Blowfish.h"
#include "kit/Enc_Gost.h"
#include "kit/Enc_Twofish.h"
#include "kit/Hash_SHA.h"
#include "kit/KitTestUtil.h"

namespace kit {
namespace {

using Bytes = std::vector<uint8_t>;

// The standard fixes the output of mt19937 for a given seed, so a failure repeats with the same
// bytes on every platform. No distribution is used, as its results may differ between libraries.
Bytes Random(size_t n, uint32_t seed) {
  Bytes b(n);
  std::mt19937 rng(seed);
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  return b;
}

// The mode is set before the key because InitKey treats the digest left in the hash object
// according to the current mode, as InitKeyLeavesNoPlainKeyInTheHashObject checks.
std::unique_ptr<TEncrypt> Keyed(const TEncryptClass& cls, uint8_t mode,
                                const std::string& password = "wkp") {
  auto c = cls.Create();
  c->SetMode(mode);
  c->InitKey(password);
  return c;
}

// Starts from the feedback the cipher holds now and moves it on. Callers that need a fresh start
// must call ResetChain first.
Bytes Encode(TEncrypt& c, const Bytes& in) {
  Bytes out(in.size());
  c.EncodeBuffer(in.data(), out.data(), static_cast<int32_t>(in.size()));
  return out;
}

Bytes Decode(TEncrypt& c, const Bytes& in) {
  Bytes out(in.size());
  c.DecodeBuffer(in.data(), out.data(), static_cast<int32_t>(in.size()));
  return out;
}

// The chaining modes written out block by block from their definitions, on the
// cipher's own block operation, as a reference for the inlined versions.
Bytes ReferenceCode(TEncrypt& c, const Bytes& in, bool encode) {
  const size_t b = static_cast<size_t>(c.BlockSize());
  // Works on a copy of the feedback and leaves the cipher's own unmoved. It must therefore run
  // before the real call it is compared with, while the feedback is still the one that call will
  // start from.
  Bytes f(c.Feedback(), c.Feedback() + b);
  Bytes out(in.size());
  // The number of bytes in whole blocks: 19 bytes in blocks of 8 give 16, leaving a tail of 3.
  size_t full = in.size() / b * b;
  // Takes its block by value, so the caller's bytes, such as f, survive the encipherment.
  auto E = [&](Bytes x) {
    c.EncodeBlock(x.data());
    return x;
  };
  auto D = [&](Bytes x) {
    c.DecodeBlock(x.data());
    return x;
  };
  auto Xor = [](const Bytes& x, const Bytes& y) {
    Bytes r(x.size());
    for (size_t i = 0; i < x.size(); ++i) r[i] = x[i] ^ y[i];
    return r;
  };
  switch (c.Mode()) {
    case 0:
    case 1:
      for (size_t i = 0; i < full; i += b) {
        Bytes blk(in.begin() + i, in.begin() + i + b);
        // The feedback follows the ciphertext in both directions, so when deciphering the input
        // block itself is used. Mode 0 folds it into f with XOR; mode 1 replaces f with it.
        Bytes cipher = encode ? E(Xor(blk, f)) : blk;
        Bytes res = encode ? cipher : Xor(D(blk), f);
        f = c.Mode() == 0 ? Xor(f, cipher) : cipher;
        std::copy(res.begin(), res.end(), out.begin() + i);
      }
      // The tail is XORed with the enciphered feedback. Deciphering uses E here as well, since the
      // same XOR undoes itself. Afterwards mode 0 folds the keystream into f, while mode 1 leaves
      // f alone.
      if (full < in.size()) {
        Bytes k = E(f);
        for (size_t i = full; i < in.size(); ++i) out[i] = in[i] ^ k[i - full];
        if (c.Mode() == 0) f = Xor(f, k);
      }
      break;
    case 2:
    case 3:
      // One block encipherment per byte, of which only the first byte is used, so there is no tail
      // to treat apart. f is a shift register: its first byte leaves and a new one enters at the
      // end.
      for (size_t i = 0; i < in.size(); ++i) {
        Bytes k = E(f);
        out[i] = in[i] ^ k[0];
        // Mode 3 feeds back the keystream byte. Mode 2 feeds back the ciphertext byte, which is
        // the output when enciphering and the input when deciphering; taking the same side both
        // times would break the round trip.
        const uint8_t entering = c.Mode() == 3 ? k[0] : (encode ? out[i] : in[i]);
        f.erase(f.begin());
        f.push_back(entering);
      }
      break;
    case 4:
      // Mode 4 uses no feedback, and the bytes after the last full block are copied unchanged.
      for (size_t i = 0; i < full; i += b) {
        Bytes blk(in.begin() + i, in.begin() + i + b);
        Bytes res = encode ? E(blk) : D(blk);
        std::copy(res.begin(), res.end(), out.begin() + i);
      }
      std::copy(in.begin() + full, in.end(), out.begin() + full);
      break;
  }
  return out;
}

// Both parameterized suites draw on this list, so a cipher added here is run through all their
// tests.
const TEncryptClass* const kCiphers[] = {&TEnc_Blowfish::Class(), &TEnc_Twofish::Class(),
                                         &TEnc_Gost::Class()};

struct ModeCase {
  const TEncryptClass* cls;
  uint8_t mode;
};

// Test names must be unique within a suite, and the mode number tells the five cases of one cipher
// apart.
std::string ModeCaseName(const ::testing::TestParamInfo<ModeCase>& info) {
  return std::string(info.param.cls->ClassName) + "_mode" + std::to_string(info.param.mode);
}

// Three ciphers in five modes give 15 cases.
std::vector<ModeCase> AllModeCases() {
  std::vector<ModeCase> cases;
  for (const TEncryptClass* cls : kCiphers)
    for (uint8_t mode = 0; mode <= 4; ++mode) cases.push_back({cls, mode});
  return cases;
}

class CipherModes : public ::testing::TestWithParam<ModeCase> {
 protected:
  // Lengths on both sides of a block boundary and of 4096, and the empty buffer. For blocks of 8
  // the short ones are 0, 1, 7, 8, 9 and 19, the last being two blocks and a tail of 3.
  std::vector<int32_t> Lengths() const {
    const int32_t b = GetParam().cls->BlockSize;
    return {0, 1, b - 1, b, b + 1, 2 * b + 3, 4095, 4096, 4097};
  }
};

TEST_P(CipherModes, RoundTripKeepsLengthAndBytes) {
  const ModeCase& p = GetParam();
  auto c = Keyed(*p.cls, p.mode);
  for (int32_t n : Lengths()) {
    const Bytes plain = Random(n, 7 + n);
    c->ResetChain();
    const Bytes cipher = Encode(*c, plain);
    ASSERT_EQ(cipher.size(), plain.size());
    // Mode 4 is left out because it passes a buffer shorter than a block through unchanged. Below
    // 4 bytes ciphertext may equal plaintext by chance, for a single byte about once in 256.
    if (p.mode != 4 && n >= 4) {
      EXPECT_NE(cipher, plain) << n;
    }
    c->ResetChain();
    EXPECT_EQ(Decode(*c, cipher), plain) << p.cls->ClassName << " length " << n;

    // In place, source = dest.
    Bytes buffer = plain;
    c->ResetChain();
    c->EncodeBuffer(buffer.data(), buffer.data(), n);
    EXPECT_EQ(buffer, cipher) << n;
    c->ResetChain();
    c->DecodeBuffer(buffer.data(), buffer.data(), n);
    EXPECT_EQ(buffer, plain) << n;
  }
}

TEST_P(CipherModes, MatchesTheModeDefinitions) {
  const ModeCase& p = GetParam();
  auto c = Keyed(*p.cls, p.mode);
  for (int32_t n : Lengths()) {
    const Bytes plain = Random(n, 99 + n);
    // Two calls in a row, so the feedback carried between calls is checked as well.
    c->ResetChain();
    // Each expected value is computed just before the real call, because Encode moves the feedback
    // that ReferenceCode reads. The second pair thus starts where the first call ended.
    const Bytes expected1 = ReferenceCode(*c, plain, true);
    const Bytes actual1 = Encode(*c, plain);
    const Bytes expected2 = ReferenceCode(*c, plain, true);
    const Bytes actual2 = Encode(*c, plain);
    EXPECT_EQ(actual1, expected1) << n;
    EXPECT_EQ(actual2, expected2) << n;

    c->ResetChain();
    const Bytes expectedPlain = ReferenceCode(*c, actual1, false);
    EXPECT_EQ(Decode(*c, actual1), expectedPlain) << n;
    EXPECT_EQ(expectedPlain, plain) << n;
    // The working block must be all zeros after a call, so that no data stays behind in it; each
    // byte shows as two hex digits.
    EXPECT_EQ(test::Hex(Bytes(c->Scratch(), c->Scratch() + c->BlockSize())),
              std::string(2 * c->BlockSize(), '0'));
  }
}

TEST_P(CipherModes, SplitCallsCarryTheFeedback) {
  const ModeCase& p = GetParam();
  auto c = Keyed(*p.cls, p.mode);
  const int32_t b = p.cls->BlockSize;
  const Bytes plain = Random(5 * b, 3);
  const Bytes whole = Encode(*c, plain);
  c->ResetChain();
  // The cut lies on a block boundary, after two of the five blocks. Inside a block it would change
  // the result in modes 0 and 1, where a tail is coded differently from a full block.
  Bytes first(plain.begin(), plain.begin() + 2 * b), second(plain.begin() + 2 * b, plain.end());
  Bytes split = Encode(*c, first);
  const Bytes rest = Encode(*c, second);
  split.insert(split.end(), rest.begin(), rest.end());
  EXPECT_EQ(split, whole);
  // After a reset the same plaintext gives the same ciphertext again.
  c->ResetChain();
  EXPECT_EQ(Encode(*c, plain), whole);
}

// Full blocks are deciphered several at a time; every block count up to a few groups
// of lanes, with and without a tail, must give what the one-block path gives, also in
// place and for the feedback carried into a second call.
TEST_P(CipherModes, DecipherMatchesTheOneBlockPathOnEveryLength) {
  const ModeCase& p = GetParam();
  auto c = Keyed(*p.cls, p.mode);
  const int32_t b = p.cls->BlockSize;
  // Steps through every byte length, not just whole blocks: up to 152 for blocks of 8 and 304 for
  // blocks of 16. Random bytes can stand for ciphertext, since any block can be deciphered.
  for (int32_t n = 0; n <= 19 * b; ++n) {
    const Bytes cipher = Random(n, 500 + n);
    c->ResetChain();
    const Bytes expected1 = ReferenceCode(*c, cipher, false);
    Bytes inPlace = cipher;
    c->DecodeBuffer(inPlace.data(), inPlace.data(), n);
    // Taken after the in-place call and before the next one, so that it starts from the feedback
    // the first call left.
    const Bytes expected2 = ReferenceCode(*c, cipher, false);
    const Bytes actual2 = Decode(*c, cipher);
    ASSERT_EQ(inPlace, expected1) << "length " << n;
    ASSERT_EQ(actual2, expected2) << "second call, length " << n;
  }
}

// A batch deciphers (enciphers) each buffer as ResetChain and DecodeBuffer
// (EncodeBuffer) would, whatever the sizes and however blocks of different buffers
// share the lanes.
TEST_P(CipherModes, BatchCodingMatchesBufferByBuffer) {
  const ModeCase& p = GetParam();
  auto c = Keyed(*p.cls, p.mode);
  const int32_t b = p.cls->BlockSize;
  std::mt19937 rng(11);
  for (bool encode : {false, true}) {
    for (int round = 0; round < 40; ++round) {
      // The first three rounds have 0, 1 and 2 buffers, so the smallest batches are sure to occur;
      // later rounds have 0 to 23.
      const int32_t count = round < 3 ? round : static_cast<int32_t>(rng() % 24);
      std::vector<Bytes> sources, expected, dests;
      for (int32_t k = 0; k < count; ++k) {
        // About a third of the buffers are shorter than one block, possibly empty. The others run
        // up to one byte short of 13 blocks, so the buffers of a batch end at different times.
        const auto size = static_cast<int32_t>(rng() % 3 == 0 ? rng() % b : rng() % (13 * b));
        sources.push_back(Random(size, rng()));
        c->ResetChain();
        expected.push_back(encode ? Encode(*c, sources.back()) : Decode(*c, sources.back()));
      }
      // Every other buffer in place, the rest into separate memory.
      dests = sources;
      // The units hold pointers into dests and sources, so neither may be resized until the batch
      // has run.
      std::vector<TCodingUnit> units;
      for (int32_t k = 0; k < count; ++k) {
        const void* src = k % 2 == 0 ? dests[k].data() : sources[k].data();
        units.push_back({src, dests[k].data(), static_cast<int32_t>(dests[k].size())});
      }
      // Without this call the feedback could already equal the vector, and a batch that wrongly
      // went on from it would pass unnoticed.
      c->EncodeBuffer(Random(3 * b, 1).data(), Bytes(3 * b).data(), 3 * b);  // moves the feedback
      if (encode)
        c->EncodeBuffers(units.data(), count);
      else
        c->DecodeBuffers(units.data(), count);
      for (int32_t k = 0; k < count; ++k)
        ASSERT_EQ(dests[k], expected[k])
            << (encode ? "encode" : "decode") << " round " << round << " buffer " << k;
      // A batch must leave the chain as ResetChain does. This holds for an empty batch too,
      // although in modes 0 to 3 the call above has moved the feedback.
      EXPECT_EQ(Bytes(c->Feedback(), c->Feedback() + b), Bytes(c->Vector(), c->Vector() + b));
      EXPECT_EQ(Bytes(c->Scratch(), c->Scratch() + b), Bytes(b, 0));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllCiphers, CipherModes, ::testing::ValuesIn(AllModeCases()),
                         ModeCaseName);

class CipherContract : public ::testing::TestWithParam<const TEncryptClass*> {};

TEST_P(CipherContract, UnkeyedCipherRaisesAndWritesNothing) {
  const TEncryptClass& cls = *GetParam();
  auto c = cls.Create();
  // The fill pattern differs from the source and from zero, so both a copy and a clearing of the
  // destination would show.
  Bytes dest(20, 0xAB);
  const Bytes source(20, 1);
  const std::string expected =
      std::string("调用 Init() 或 InitKey() 之前没有初始化 ") + cls.ClassName + "！";
  for (bool encode : {true, false}) {
    try {
      if (encode) {
        c->EncodeBuffer(source.data(), dest.data(), 20);
      } else {
        c->DecodeBuffer(source.data(), dest.data(), 20);
      }
      FAIL() << "no exception";
    } catch (const EEncryptException& e) {
      // The code and the exact text, class name included, are both fixed here, so a change of
      // wording breaks this test.
      EXPECT_EQ(e.ErrorCode(), 3);
      EXPECT_EQ(std::string(e.what()), expected);
    }
  }
  const TCodingUnit unit{source.data(), dest.data(), 20};
  EXPECT_THROW(c->DecodeBuffers(&unit, 1), EEncryptException);
  EXPECT_THROW(c->EncodeBuffers(&unit, 1), EEncryptException);
  EXPECT_EQ(dest, Bytes(20, 0xAB));
  // Wipe makes a keyed cipher unkeyed again.
  c->InitKey("wkp");
  c->Wipe();
  EXPECT_THROW(c->EncodeBuffer(source.data(), dest.data(), 20), EEncryptException);
}

// A mode above 4 is no error: the cipher is keyed, nothing is thrown, and single and batch calls
// both return without writing.
TEST_P(CipherContract, ModeAboveFourLeavesTheDestinationAlone) {
  auto c = Keyed(*GetParam(), 5);
  const Bytes source = Random(40, 1);
  Bytes dest(40, 0x5A);
  c->EncodeBuffer(source.data(), dest.data(), 40);
  c->DecodeBuffer(source.data(), dest.data(), 40);
  const TCodingUnit unit{source.data(), dest.data(), 40};
  c->DecodeBuffers(&unit, 1);
  c->EncodeBuffers(&unit, 1);
  EXPECT_EQ(dest, Bytes(40, 0x5A));
}

TEST_P(CipherContract, KeySetupAndVector) {
  const TEncryptClass& cls = *GetParam();
  const int32_t b = cls.BlockSize;
  auto c = cls.Create();
  EXPECT_EQ(c->Mode(), 0);
  EXPECT_FALSE(c->Keyed());
  EXPECT_EQ(c->BlockSize(), b);
  EXPECT_EQ(c->MaxKeySize(), cls.MaxKeySize);
  EXPECT_EQ(c->KeyScheduleSize(), cls.KeyScheduleSize);

  // Without a vector the vector is E_K(FF..FF).
  const Bytes key = Random(20, 5);
  c->Init(key.data(), 20, nullptr);
  EXPECT_TRUE(c->Keyed());
  Bytes ones(b, 0xFF);
  // EncodeBlock works on the key alone, without chaining, so it can recompute the vector after
  // Init.
  c->EncodeBlock(ones.data());
  EXPECT_EQ(Bytes(c->Vector(), c->Vector() + b), ones);
  EXPECT_EQ(Bytes(c->Feedback(), c->Feedback() + b), ones);

  // A given vector is copied.
  const Bytes iv = Random(b, 6);
  // A second Init on the same object needs no Wipe before it and replaces both vector and
  // feedback.
  c->Init(key.data(), 20, iv.data());
  EXPECT_EQ(Bytes(c->Vector(), c->Vector() + b), iv);

  // Changing the mode does not touch the chain.
  c->SetMode(CipherMode::CBC);
  EXPECT_EQ(Bytes(c->Feedback(), c->Feedback() + b), iv);

  // Wipe: vector and feedback FF, key schedule zero.
  c->Wipe();
  EXPECT_EQ(Bytes(c->Vector(), c->Vector() + b), Bytes(b, 0xFF));
  EXPECT_EQ(Bytes(c->Feedback(), c->Feedback() + b), Bytes(b, 0xFF));
  EXPECT_EQ(Bytes(c->KeySchedule(), c->KeySchedule() + cls.KeyScheduleSize),
            Bytes(cls.KeyScheduleSize, 0));
}

TEST_P(CipherContract, InitKeyUsesTheShaDigestOfThePassword) {
  const TEncryptClass& cls = *GetParam();
  for (const std::string password : {"wkp", ""}) {
    uint8_t digest[20];
    THash::HashText(THash_SHA::Class(), digest, password);
    auto byDigest = cls.Create();
    byDigest->Init(digest, 20, nullptr);
    auto byText = Keyed(cls, 0, password);
    // 65 bytes are whole blocks and a tail of one byte for either block size, 8 * 8 + 1 or 4 * 16
    // + 1, so both paths use the key.
    const Bytes plain = Random(65, 11);
    EXPECT_EQ(Encode(*byText, plain), Encode(*byDigest, plain)) << password;
    // The digest left in the hash object is no longer the key.
    EXPECT_NE(BytesToHex(byText->HashObject().DigestBytes(), 20), BytesToHex(digest, 20));
  }
}

TEST_P(CipherContract, InitKeyLeavesNoPlainKeyInTheHashObject) {
  uint8_t digest[20];
  THash::HashText(THash_SHA::Class(), digest, "wkp");
  for (uint8_t mode = 0; mode <= 5; ++mode) {
    auto c = Keyed(*GetParam(), mode);
    const std::string left = BytesToHex(c->HashObject().DigestBytes(), 20);
    // A digest of 20 bytes leaves a tail of 4 for blocks of 8 and of 16. In hex that tail starts
    // at character 32, and it is compared by itself because a plain tail would go unseen in the
    // comparison of the whole.
    if (mode < 4) {
      // Enciphered in the current mode, the tail included.
      EXPECT_NE(left.substr(32), BytesToHex(digest + 16, 4)) << int{mode};
      EXPECT_NE(left, BytesToHex(digest, 20)) << int{mode};
    } else {
      // ECB would leave its tail plain and modes above 4 process nothing: cleared.
      EXPECT_EQ(left, std::string(40, '0')) << int{mode};
    }
  }
}

TEST_P(CipherContract, NegativeKeySizeIsAnEmptyKey) {
  const TEncryptClass& cls = *GetParam();
  const Bytes key = Random(8, 1);
  auto a = cls.Create();
  auto b = cls.Create();
  // The pointer is valid and the bytes are random, so reading any of them as key would make the
  // two ciphers differ.
  a->Init(key.data(), -5, nullptr);
  b->Init(key.data(), 0, nullptr);
  EXPECT_TRUE(a->Keyed());
  const Bytes plain = Random(24, 2);
  EXPECT_EQ(Encode(*a, plain), Encode(*b, plain));
}

INSTANTIATE_TEST_SUITE_P(AllCiphers, CipherContract, ::testing::ValuesIn(kCiphers),
                         [](const auto& info) { return std::string(info.param->ClassName); });

// Behaviour spelled out on Blowfish, the cipher every database uses.
TEST(CipherChaining, XorChainTwentyBytesAndItsFeedback) {
  auto c = Keyed(TEnc_Blowfish::Class(), 0);
  const Bytes plain = Random(20, 20);
  const Bytes v(c->Vector(), c->Vector() + 8);
  const Bytes cipher = Encode(*c, plain);
  ASSERT_EQ(cipher.size(), 20u);
  // Feedback after two blocks and a tail: V ^ C1 ^ C2 ^ E(V ^ C1 ^ C2).
  Bytes f = v;
  // The index modulo 8 folds both cipher blocks, bytes 0 to 7 and 8 to 15, into the vector.
  for (int i = 0; i < 16; ++i) f[i % 8] ^= cipher[i];
  Bytes k = f;
  c->EncodeBlock(k.data());
  // The keystream of the tail enters the feedback too, so a call that ends in a tail changes where
  // the next one starts.
  for (int i = 0; i < 8; ++i) f[i] ^= k[i];
  EXPECT_EQ(Bytes(c->Feedback(), c->Feedback() + 8), f);
  // The tail is the plain XOR the keystream block.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(cipher[16 + i], plain[16 + i] ^ k[i]);
  c->ResetChain();
  EXPECT_EQ(Decode(*c, cipher), plain);
}

TEST(CipherChaining, EcbLeavesTheTailPlain) {
  auto c = Keyed(TEnc_Blowfish::Class(), 4);
  const Bytes plain = Random(13, 13);
  const Bytes cipher = Encode(*c, plain);
  // Of 13 bytes the first 8 form a full block and are enciphered; the other 5 come out as they
  // went in.
  EXPECT_NE(Bytes(cipher.begin(), cipher.begin() + 8), Bytes(plain.begin(), plain.begin() + 8));
  EXPECT_EQ(Bytes(cipher.begin() + 8, cipher.end()), Bytes(plain.begin() + 8, plain.end()));
}

TEST(CipherChaining, CbcFeedbackIsTheLastFullCipherBlock) {
  auto c = Keyed(TEnc_Blowfish::Class(), 1);
  const Bytes plain = Random(21, 21);
  const Bytes cipher = Encode(*c, plain);
  // 21 bytes are two blocks and a tail of 5. The feedback is bytes 8 to 15 of the ciphertext, as
  // the tail does not move it in this mode.
  EXPECT_EQ(Bytes(c->Feedback(), c->Feedback() + 8),
            Bytes(cipher.begin() + 8, cipher.begin() + 16));
}

TEST(CipherChaining, KeysAreCutToTheMaximum) {
  const Bytes key = Random(60, 60);
  const Bytes plain = Random(32, 32);
  struct Case {
    const TEncryptClass* cls;
    int32_t longSize, maxSize;
  };
  // Each case pairs a key that is too long with the maximum it is cut to: 60 to 56 bytes for
  // Blowfish, 40 to 32 for the other two.
  for (const Case& k : {Case{&TEnc_Blowfish::Class(), 60, 56}, Case{&TEnc_Twofish::Class(), 40, 32},
                        Case{&TEnc_Gost::Class(), 40, 32}}) {
    auto a = k.cls->Create();
    auto b = k.cls->Create();
    a->Init(key.data(), k.longSize, nullptr);
    b->Init(key.data(), k.maxSize, nullptr);
    EXPECT_EQ(Encode(*a, plain), Encode(*b, plain)) << k.cls->ClassName;
    // The bytes beyond the maximum are ignored, the ones within are not.
    auto shorter = k.cls->Create();
    // For Twofish and GOST a key of 31 bytes is filled up with a zero, so the results differ only
    // because the last byte of the full key is not zero. Keep that in mind when changing the seed.
    shorter->Init(key.data(), k.maxSize - 1, nullptr);
    EXPECT_NE(Encode(*shorter, plain), Encode(*b, plain)) << k.cls->ClassName;
  }
}

}  // namespace
}  // namespace kit
