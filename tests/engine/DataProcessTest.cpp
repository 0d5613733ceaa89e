// Algorithm registries, the managers' selection and reset rules, and stream
// encryption with its progress events.
#include "engine/DataProcess.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "StorageTestSupport.h"
#include "engine/Compress_Zlib.h"
#include "engine/DatabaseError.h"
#include "engine/EncAlgo.h"
#include "engine/TinyDBFileIO.h"
#include "framework/MemoryStream.h"
#include "kit/Enc_Blowfish.h"
#include "platform/posix/PosixServices.h"

namespace engine {
namespace {

using storage_test::ErrorOf;

// The same seed gives the same bytes on each run, so a failure can be repeated.
std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(gen());
  return v;
}

TEST(Registries, BuiltInAlgorithmsInStartUpOrder) {
  const TAlgoRegistry enc = EncryptAlgoList();
  ASSERT_EQ(enc.size(), 3u);
  EXPECT_EQ(enc[0].first, "Gost");
  EXPECT_EQ(enc[1].first, "Twofish");
  EXPECT_EQ(enc[2].first, "Blowfish");
  EXPECT_EQ(enc[2].second, &TEncAlgo_Blowfish::Class());
  const TAlgoRegistry comp = CompressAlgoList();
  ASSERT_EQ(comp.size(), 1u);
  EXPECT_EQ(comp[0].first, "ZLIB");

  // Registering a listed class again renames its entry instead of adding one.
  AddEncryptAlgo(TEncAlgo_Twofish::Class(), "TF");
  // Twofish keeps its slot, index 1, under the new name; lookup ignores case, and the old name now
  // gives -1.
  EXPECT_EQ(TEncryptMgr::FindAlgo("tf"), 1);
  EXPECT_EQ(TEncryptMgr::FindAlgo("Twofish"), -1);
  // The registry outlives this test, so the name must be put back: later tests select "Twofish" by
  // name.
  AddEncryptAlgo(TEncAlgo_Twofish::Class(), "Twofish");
  EXPECT_EQ(EncryptAlgoList().size(), 3u);
}

TEST(Managers, SelectAlgoByNameInAnyCase) {
  const struct {
    const char* name;
    const TDataProcessAlgoClass* cls;
  } cases[] = {{"blowfish", &TEncAlgo_Blowfish::Class()},
               {"BLOWFISH", &TEncAlgo_Blowfish::Class()},
               {"gost", &TEncAlgo_Gost::Class()},
               {"TwoFish", &TEncAlgo_Twofish::Class()}};
  for (const auto& c : cases) {
    TEncryptMgr mgr(nullptr);
    mgr.SelectAlgo(c.name);
    ASSERT_NE(mgr.Algo(), nullptr) << c.name;
    // The algorithm is identified by the address of its class descriptor, not by its name.
    EXPECT_EQ(&mgr.Algo()->ClassType(), c.cls) << c.name;
  }
  TCompressMgr comp(nullptr);
  comp.SelectAlgo("zlib");
  EXPECT_EQ(&comp.Algo()->ClassType(), &TCompAlgo_Zlib::Class());
}

TEST(Managers, UnknownNamesRaiseAndKeepTheCurrentAlgorithm) {
  TCompressMgr comp(nullptr);
  EXPECT_EQ(ErrorOf([&] { comp.SelectAlgo("ZIP"); }), "压缩算法模块“ZIP”未找到");
  EXPECT_EQ(comp.Algo(), nullptr);
  TEncryptMgr enc(nullptr);
  enc.SelectAlgo("Gost");
  TDataProcessAlgo* before = enc.Algo();
  // ZLIB is registered, but as a compressor; each manager searches its own registry.
  EXPECT_EQ(ErrorOf([&] { enc.SelectAlgo("ZLIB"); }), "加密算法模块“ZLIB”未找到");
  EXPECT_EQ(enc.Algo(), before);
}

TEST(Managers, OperationsWithoutAnAlgorithmRaiseGeneralError) {
  TEncryptMgr enc(nullptr);
  TCompressMgr comp(nullptr);
  TMemoryStream a, b;
  uint8_t buf[8] = {};
  const std::function<void()> ops[] = {[&] { enc.EncodeBuffer(buf, buf, 8); },
                                       [&] { enc.DecodeBuffer(buf, buf, 8); },
                                       [&] {
                                         const kit::TCodingUnit unit{buf, buf, 8};
                                         enc.DecodeBuffers(&unit, 1);
                                       },
                                       [&] { enc.EncodeStream(a, b, 0); },
                                       [&] { enc.DecodeStream(a, b, 0); },
                                       [&] { enc.SetMode(0); },
                                       [&] { enc.InitKey("k"); },
                                       [&] { enc.Reset(); },
                                       [&] { comp.EncodeStream(a, b, 0); },
                                       [&] { comp.DecodeStream(a, b, 0); }};
  // SetMode, InitKey and Reset are refused as well, so an algorithm must be selected before
  // anything else is set up.
  for (const auto& op : ops) EXPECT_EQ(ErrorOf(op), "常规错误");
}

TEST(Managers, ReselectingKeepsTheObjectAndItsKey) {
  TEncryptMgr mgr(nullptr);
  mgr.SelectAlgo("Blowfish");
  mgr.InitKey("secret");
  TDataProcessAlgo* algo = mgr.Algo();
  // Both buffers start equal, so equal results after the second selection show that key and
  // starting vector survived it.
  std::vector<uint8_t> a(64, 1), b(64, 1);
  mgr.EncodeBuffer(a.data(), a.data(), 64);
  mgr.SelectAlgo("blowFISH");
  EXPECT_EQ(mgr.Algo(), algo);
  mgr.EncodeBuffer(b.data(), b.data(), 64);  // still keyed, same unit result
  EXPECT_EQ(a, b);
  mgr.SelectAlgo("Gost");  // another class: a new, unkeyed object
  // The key does not carry over: after a change of class, InitKey must run again before coding.
  EXPECT_THROW(mgr.EncodeBuffer(b.data(), b.data(), 64), kit::EEncryptException);
}

// The parameter is the registered name handed to SelectAlgo.
class EveryCipher : public ::testing::TestWithParam<const char*> {};

TEST_P(EveryCipher, EachCallCodesAnIndependentUnitAndStreamsEqualOneBuffer) {
  TEncryptMgr mgr(nullptr);
  mgr.SelectAlgo(GetParam());
  mgr.SetMode(0);
  mgr.InitKey("wkp");
  const std::vector<uint8_t> plain = RandomBytes(10000, 7);

  std::vector<uint8_t> one = plain, two = plain;
  mgr.EncodeBuffer(one.data(), one.data(), 10000);
  mgr.EncodeBuffer(two.data(), two.data(), 10000);
  // Equal results mean the second call began from the same vector as the first, with no chaining
  // from one call to the next.
  EXPECT_EQ(one, two);
  EXPECT_NE(one, plain);

  TMemoryStream src, dst;
  src.WriteBuffer(plain.data(), 10000);
  mgr.EncodeStream(src, dst, -1);
  // Streams are coded in pieces, yet the chaining must run on across them to match a single
  // 10,000-byte call.
  EXPECT_EQ(dst.Bytes(), one);

  std::vector<uint8_t> back = one;
  mgr.DecodeBuffer(back.data(), back.data(), 10000);
  EXPECT_EQ(back, plain);
  TMemoryStream inPlace;
  inPlace.WriteBuffer(one.data(), 10000);
  // Source and destination are the same stream, so each piece must be read before it is written
  // over.
  mgr.DecodeStream(inPlace, inPlace, -1);
  EXPECT_EQ(inPlace.Bytes(), plain);
}

// A batch decodes (encodes) each unit as its own DecodeBuffer (EncodeBuffer)
// call would and leaves the cipher at its vector for the next call.
TEST_P(EveryCipher, BatchCodingGivesEachUnitAsOneBufferCallDoes) {
  TEncryptMgr mgr(nullptr);
  mgr.SelectAlgo(GetParam());
  mgr.SetMode(0);
  mgr.InitKey("wkp");
  // The sizes cover an empty unit, units shorter than a block, lengths that are no multiple of
  // one, and repeats; equal sizes get equal seeds and so equal data.
  const int32_t sizes[] = {8, 0, 2, 65, 51, 51, 8, 300, 2, 17};
  std::vector<std::vector<uint8_t>> plain, coded;
  std::vector<kit::TCodingUnit> units;
  for (int32_t size : sizes) {
    plain.push_back(RandomBytes(static_cast<size_t>(size), 40 + static_cast<uint32_t>(size)));
    coded.push_back(plain.back());
    mgr.EncodeBuffer(coded.back().data(), coded.back().data(), size);
  }
  std::vector<std::vector<uint8_t>> back = coded;
  // The units point into the vectors of back, so those must not be resized until the batch call
  // returns.
  for (auto& b : back) units.push_back({b.data(), b.data(), static_cast<int32_t>(b.size())});
  mgr.DecodeBuffers(units.data(), static_cast<int32_t>(units.size()));
  EXPECT_EQ(back, plain);
  // Unit 3 is the 65-byte one. Coding it alone after the batch gives its earlier result only if
  // the batch left the cipher at its starting vector.
  std::vector<uint8_t> again = plain[3];
  mgr.EncodeBuffer(again.data(), again.data(), 65);
  EXPECT_EQ(again, coded[3]);
  units.clear();
  for (auto& b : back) units.push_back({b.data(), b.data(), static_cast<int32_t>(b.size())});
  mgr.EncodeBuffers(units.data(), static_cast<int32_t>(units.size()));
  EXPECT_EQ(back, coded);
  again = plain[3];
  mgr.EncodeBuffer(again.data(), again.data(), 65);
  EXPECT_EQ(again, coded[3]);
}

INSTANTIATE_TEST_SUITE_P(Ciphers, EveryCipher, ::testing::Values("Blowfish", "Twofish", "Gost"));

TEST(StreamEncryption, ProgressEventsAndSender) {
  // No object lives at this address; it serves only as an identity that must come back as the
  // event's sender.
  TEncAlgo_Blowfish algo(reinterpret_cast<TTinyDBFileIO*>(0x10));
  algo.InitKey("wkp");
  std::vector<int32_t> seen;
  void* sender = nullptr;
  algo.OnEncodeProgress = [&](void* s, int32_t p) {
    sender = s;
    seen.push_back(p);
  };
  TMemoryStream src, dst;
  std::vector<uint8_t> data(10000, 3);
  src.WriteBuffer(data.data(), 10000);
  algo.EncodeStream(src, dst, -1);
  // Pieces of 4096 bytes give 4096 / 10000 = 41 and 8192 / 10000 = 82 percent after rounding, then
  // 100, with a 0 before and after.
  EXPECT_EQ(seen, (std::vector<int32_t>{0, 41, 82, 100, 0}));
  EXPECT_EQ(sender, reinterpret_cast<void*>(0x10));

  // A failure inside still ends with the final 0 event.
  seen.clear();
  TEncAlgo_Blowfish unkeyed(nullptr);
  unkeyed.OnDecodeProgress = [&](void*, int32_t p) { seen.push_back(p); };
  src.SetPosition(0);
  EXPECT_THROW(unkeyed.DecodeStream(src, dst, -1), kit::EEncryptException);
  // The opening 0 and the closing 0 arrive with no percentage between them, because the missing
  // key stops the first piece.
  EXPECT_EQ(seen, (std::vector<int32_t>{0, 0}));
}

// Keeps the progress notices a file object sends to its database, in order of arrival.
struct RecordingLink : TTinyDatabaseLink {
  std::vector<std::pair<TCodingProgress, int32_t>> events;
  void CodingProgress(TCodingProgress kind, int32_t percent) override {
    events.emplace_back(kind, percent);
  }
};

TEST(StreamEncryption, ManagersOfAFileObjectForwardProgressToTheDatabase) {
  RecordingLink link;
  TTinyDBFileIO io(&link, platform::PosixFileSystem());
  io.EncryptMgr().SelectAlgo("Twofish");
  io.EncryptMgr().InitKey("p");
  TMemoryStream src, dst;
  std::vector<uint8_t> data(100, 1);
  src.WriteBuffer(data.data(), 100);
  io.EncryptMgr().DecodeStream(src, dst, -1);
  // One hundred bytes fit in one piece, so the events are 0, 100 and the closing 0.
  ASSERT_EQ(link.events.size(), 3u);
  EXPECT_EQ(link.events[1], std::make_pair(TCodingProgress::cpDecrypt, 100));
}

TEST(StreamEncryption, EncryptWithPasswordMatchesTheCipherKeyedDirectly) {
  // Both buffers start as the same zeros. 257 is one more than a multiple of Blowfish's 8-byte
  // block, so the odd tail is compared too.
  std::vector<uint8_t> mine(257, 0), direct(257, 0);
  EncryptWithPassword(mine.data(), 257, "blowfish", "pw", 0);
  kit::TEnc_Blowfish cipher;
  cipher.SetMode(uint8_t{0});
  cipher.InitKey("pw");
  cipher.EncodeBuffer(direct.data(), direct.data(), 257);
  EXPECT_EQ(mine, direct);
  EXPECT_THROW(EncryptWithPassword(mine.data(), 257, "DES", "pw", 0), EDatabaseError);
}

}  // namespace
}  // namespace engine
