// Encoding and decoding the add-download record.
#include "companion/AddDownloadRecord.h"

#include <algorithm>
#include <cstring>

#include "base/Coding.h"
#include "platform/SystemCodePage.h"
#include "platform/UnicodeText.h"

namespace companion {

// Builds the fixed-size add-download record and converts it to and from its bytes. Both factories
// choose how many bytes of the URL fit, in UTF-8 or in the system code page, and leave the filling
// to WithUrlBytes. Encoding writes each field at its offset from the header, and decoding checks
// the sizes before it fills a record.
TAddDownloadRecord TAddDownloadRecord::Make(std::string_view url, int32_t categoryId) {
  // A cut URL ends before a character that would not fit whole.
  return WithUrlBytes(url, platform::Utf8CharacterPrefix(url, kRecordUrlCapacity), categoryId);
}

TAddDownloadRecord TAddDownloadRecord::MakeInSystemCodePage(std::string_view url,
                                                            int32_t categoryId) {
  // Converted before cutting, because the 100-byte limit applies to the bytes stored, whose number
  // can differ from that of the UTF-8 text.
  const std::string text = platform::ToSystemCodePage(url);
  return WithUrlBytes(text, platform::SystemCodePagePrefix(text, kRecordUrlCapacity), categoryId);
}

TAddDownloadRecord TAddDownloadRecord::WithUrlBytes(std::string_view url, size_t length,
                                                    int32_t categoryId) {
  TAddDownloadRecord record;
  // length must not exceed kRecordUrlCapacity: a larger value would overrun Url in the copy below.
  record.UrlLength = static_cast<uint8_t>(length);
  std::copy_n(url.data(), length, record.Url.data());
  record.CategoryId = categoryId;
  return record;
}

AddDownloadBytes EncodeAddDownloadRecord(const TAddDownloadRecord& record) {
  // Zeroed first, so the two padding bytes at 102 and 103 go out as 0.
  AddDownloadBytes bytes{};
  bytes[kRecordReservedOffset] = record.Reserved;
  bytes[kRecordUrlLengthOffset] = record.UrlLength;
  std::memcpy(bytes.data() + kRecordUrlOffset, record.Url.data(), kRecordUrlCapacity);
  base::EncodeFixed32(bytes.data() + kRecordCategoryIdOffset,
                      static_cast<uint32_t>(record.CategoryId));
  return bytes;
}

std::optional<TAddDownloadRecord> DecodeAddDownloadRecord(std::span<const uint8_t> bytes) {
  if (bytes.size() != kAddDownloadRecordSize) return std::nullopt;
  TAddDownloadRecord record;
  record.Reserved = bytes[kRecordReservedOffset];
  record.UrlLength = bytes[kRecordUrlLengthOffset];
  // UrlText reads UrlLength bytes from a 100-byte array, so a received length of 101 or more must
  // be refused here.
  if (record.UrlLength > kRecordUrlCapacity) return std::nullopt;
  std::memcpy(record.Url.data(), bytes.data() + kRecordUrlOffset, kRecordUrlCapacity);
  record.CategoryId =
      static_cast<int32_t>(base::DecodeFixed32(bytes.data() + kRecordCategoryIdOffset));
  return record;
}

}  // namespace companion
