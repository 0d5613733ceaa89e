// The add-download record handed to the companion application in a
// WM_COPYDATA message: 108 bytes, little-endian, and its encode and decode.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace companion {

constexpr size_t kAddDownloadRecordSize = 108;
constexpr size_t kRecordReservedOffset = 0;   // 1 byte, no meaning (0)
constexpr size_t kRecordUrlLengthOffset = 1;  // 1 byte, 0..100
constexpr size_t kRecordUrlOffset = 2;        // 100 bytes, first UrlLength count
constexpr size_t kRecordUrlCapacity = 100;
constexpr size_t kRecordPaddingOffset = 102;     // 2 bytes, no meaning (0)
constexpr size_t kRecordCategoryIdOffset = 104;  // signed 32-bit

using AddDownloadBytes = std::array<uint8_t, kAddDownloadRecordSize>;

struct TAddDownloadRecord {
  uint8_t Reserved = 0;
  uint8_t UrlLength = 0;
  std::array<char, kRecordUrlCapacity> Url{};  // bytes after UrlLength stay 0
  int32_t CategoryId = 0;

  // The record for a URL (when longer than 100 bytes, its first 100 bytes, less
  // the start of a UTF-8 character that would be cut) and category.
  static TAddDownloadRecord Make(std::string_view url, int32_t categoryId);
  // The record as the companion application reads it: the UTF-8 url in the system's code page
  // (the ANSI code page on Windows), cut to at most 100 bytes before a character that would
  // not fit whole (never inside a double-byte character).
  static TAddDownloadRecord MakeInSystemCodePage(std::string_view url, int32_t categoryId);
  // The URL the record carries (UrlLength bytes of Url).
  std::string UrlText() const { return std::string(Url.data(), UrlLength); }

  bool operator==(const TAddDownloadRecord&) const = default;

 private:
  // The record with the first length bytes of url.
  static TAddDownloadRecord WithUrlBytes(std::string_view url, size_t length, int32_t categoryId);
};

// The 108 bytes of the record; the bytes without meaning are 0.
AddDownloadBytes EncodeAddDownloadRecord(const TAddDownloadRecord& record);
// Reads a received record; nullopt unless it is exactly 108 bytes with a
// UrlLength of at most 100. The bytes without meaning are kept as received.
std::optional<TAddDownloadRecord> DecodeAddDownloadRecord(std::span<const uint8_t> bytes);

}  // namespace companion
