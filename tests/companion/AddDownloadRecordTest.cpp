// The 108-byte add-download record, against bytes written out by hand.
#include "companion/AddDownloadRecord.h"

#include <gtest/gtest.h>

namespace companion {
namespace {

// Builds the expected layout by hand: length in byte 1, text from byte 2, id in bytes 104 to 107.
// A full text of 100 ends at byte 101, so bytes 0, 102 and 103 stay zero.
AddDownloadBytes Expected(uint8_t length, char fill, std::array<uint8_t, 4> id) {
  AddDownloadBytes bytes{};
  bytes[1] = length;
  for (size_t i = 0; i < length; ++i) bytes[2 + i] = static_cast<uint8_t>(fill);
  for (size_t i = 0; i < 4; ++i) bytes[104 + i] = id[i];
  return bytes;
}

TEST(AddDownloadRecord, EncodesLengthUrlAndCategoryLittleEndian) {
  struct Case {
    size_t urlLength;
    int32_t categoryId;
    uint8_t storedLength;
    std::array<uint8_t, 4> idBytes;
  };
  // The id is stored lowest byte first: 0x01020304 gives 4, 3, 2, 1. A length of 300 must be
  // stored as 100; merely squeezed into one byte it would become 44.
  const Case cases[] = {
      {0, -1, 0, {0xff, 0xff, 0xff, 0xff}},   {1, 0, 1, {0, 0, 0, 0}},
      {100, 0x01020304, 100, {4, 3, 2, 1}},   {101, 7, 100, {7, 0, 0, 0}},
      {300, INT32_MIN, 100, {0, 0, 0, 0x80}},  // past the 255 of a short string too
  };
  for (const Case& c : cases) {
    std::string url(c.urlLength, 'u');
    AddDownloadBytes bytes = EncodeAddDownloadRecord(TAddDownloadRecord::Make(url, c.categoryId));
    EXPECT_EQ(bytes, Expected(c.storedLength, 'u', c.idBytes)) << c.urlLength;
    auto back = DecodeAddDownloadRecord(bytes);
    ASSERT_TRUE(back);
    // A URL that was too long comes back cut, not whole; substr leaves the shorter ones unchanged.
    EXPECT_EQ(back->UrlText(), url.substr(0, 100));
    EXPECT_EQ(back->CategoryId, c.categoryId);
  }
  static_assert(sizeof(AddDownloadBytes) == 108);
}

TEST(AddDownloadRecord, KeepsTheUrlBytesAsTheyAre) {
  const std::string url = "http://例え.jp/a b.swf?x=\"1\"";
  auto record = TAddDownloadRecord::Make(url, 3);
  // The length counts bytes, not characters: this URL has 26 characters in 30 bytes. Nothing is
  // escaped or converted.
  EXPECT_EQ(record.UrlLength, url.size());
  EXPECT_EQ(record.UrlText(), url);
}

// A long URL is cut at 100 bytes but never inside a UTF-8 character.
TEST(AddDownloadRecord, CutNeverSplitsACharacter) {
  const struct {
    std::string url;
    size_t length;
  } cases[] = {
      {std::string(99, 'a') + "\xE4\xBE\x8B" + "b", 99},      // 3-byte character at 99..101
      {std::string(98, 'a') + "\xE4\xBE\x8B" + "b", 98},      // at 98..100
      {std::string(97, 'a') + "\xE4\xBE\x8B" + "b", 100},     // ends at 99: fits
      {std::string(97, 'a') + "\xF0\x9F\x8E\xAC" + "b", 97},  // 4-byte character at 97..100
      {std::string(99, 'a') + "\xC3\xA9", 99},                // 2-byte at 99..100
      {std::string(100, 'a') + "\xC3\xA9", 100},              // cut just before it
  };
  // Each of these URLs is longer than 100 bytes, so each is cut, to the longest run of whole
  // characters that fits.
  for (const auto& c : cases) {
    const auto record = TAddDownloadRecord::Make(c.url, 1);
    EXPECT_EQ(record.UrlLength, c.length) << c.url.size();
    EXPECT_EQ(record.UrlText(), c.url.substr(0, c.length));
  }
}

TEST(AddDownloadRecord, DecodingRejectsWrongSizesAndLengths) {
  AddDownloadBytes bytes = Expected(100, 'x', {1, 0, 0, 0});
  // Only exactly 108 bytes are accepted; one less and one more are both refused.
  EXPECT_FALSE(DecodeAddDownloadRecord(std::span<const uint8_t>(bytes.data(), 107)));
  std::vector<uint8_t> longer(bytes.begin(), bytes.end());
  longer.push_back(0);
  EXPECT_FALSE(DecodeAddDownloadRecord(longer));
  // The text field holds 100 bytes, so a stored length of 101 would reach past it.
  bytes[1] = 101;
  EXPECT_FALSE(DecodeAddDownloadRecord(bytes));
  // Only the first two of the hundred x's now count as text; what follows them is ignored.
  bytes[1] = 2;
  bytes[0] = 0x55;  // bytes without meaning are accepted as sent
  auto record = DecodeAddDownloadRecord(bytes);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->UrlText(), "xx");
  EXPECT_EQ(record->Reserved, 0x55);
}

}  // namespace
}  // namespace companion
