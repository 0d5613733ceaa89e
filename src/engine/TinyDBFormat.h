// Layout of a database file: offsets, sizes and limits of every stored
// structure, the field type codes, and explicit little-endian encode/decode of
// each structure. Readers and writers of the file share this header; no
// structure is ever read by casting bytes.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/Coding.h"
#include "framework/FieldTypes.h"

namespace engine {

using TIntegerAry = std::vector<int32_t>;

// Field type codes as stored in a field entry: the dataset framework's codes.
using framework::TFieldType;
using enum framework::TFieldType;

enum TTinyDBMediumType : uint8_t { mtDisk = 0, mtMemory = 1 };

namespace format {

inline constexpr char kSignature[] = "TinyDB";
inline constexpr char kVersion[] = "2.0";

inline constexpr int32_t kNameSize = 33;  // 32 characters and a zero byte
inline constexpr int32_t kMaxNameLength = 32;

inline constexpr int32_t kSignatureOffset = 0;
inline constexpr int32_t kSignatureSize = 12;
inline constexpr int32_t kSignatureTextSize = 7;
inline constexpr int32_t kVersionOffset = 7;
inline constexpr int32_t kVersionSize = 5;
inline constexpr int32_t kExtensionOffset = 12;
inline constexpr int32_t kExtensionSize = 2305;
inline constexpr int32_t kExtensionCipheredSize = 257;
inline constexpr int32_t kDBOptionsOffset = 2317;
inline constexpr int32_t kDBOptionsSize = 472;
inline constexpr int32_t kTableTabOffset = 2789;
inline constexpr int32_t kTableTabSize = 1032;
inline constexpr int32_t kHeadSize = 3821;

// Database options, offsets inside the 472 bytes.
inline constexpr int32_t kOptCompressBlobs = 0;
inline constexpr int32_t kOptCompressLevel = 1;
inline constexpr int32_t kOptCompressName = 2;
inline constexpr int32_t kOptEncrypt = 35;
inline constexpr int32_t kOptCryptMode = 36;
inline constexpr int32_t kOptEncryptName = 37;
inline constexpr int32_t kOptVerifyAfterWrite = 70;
inline constexpr int32_t kOptRandomFiller = 71;
inline constexpr int32_t kRandomFillerSize = 256;
inline constexpr int32_t kOptPasswordCheck = 327;
inline constexpr int32_t kPasswordCheckSize = 129;
inline constexpr int32_t kMaxPasswordCheckLength = 128;

inline constexpr int32_t kMaxTables = 256;

// Table header.
inline constexpr int32_t kTableHeaderSize = 4821;
inline constexpr int32_t kThRecTabOffset = 33;
inline constexpr int32_t kThRecordTotal = 37;
inline constexpr int32_t kThAutoIncCounter = 41;
inline constexpr int32_t kThFieldCount = 45;
inline constexpr int32_t kThFieldTab = 49;
inline constexpr int32_t kThIndexCount = 4177;
inline constexpr int32_t kThIndexTab = 4181;
inline constexpr int32_t kMaxFieldEntries = 96;
inline constexpr int32_t kMaxTableFields = 95;  // fields a table can be created with
inline constexpr int32_t kFieldEntrySize = 43;
inline constexpr int32_t kMaxIndexes = 8;
inline constexpr int32_t kIndexEntrySize = 78;
inline constexpr int32_t kMaxIndexFields = 8;

// Record-table and index-table blocks.
inline constexpr int32_t kEntriesPerBlock = 1024;
inline constexpr int32_t kRecordTabEntrySize = 5;
inline constexpr int32_t kRecordTabBlockSize = 4 + kEntriesPerBlock * kRecordTabEntrySize;
inline constexpr int32_t kIndexTabEntrySize = 8;
inline constexpr int32_t kIndexTabBlockSize = 4 + kEntriesPerBlock * kIndexTabEntrySize;

// Blob header (the slot of a blob field) and blob areas.
inline constexpr int32_t kBlobHeaderSize = 20;
inline constexpr int32_t kBlobAreaUnit = 64;

inline constexpr int32_t kMaxFileSize = 2147483647;
// The largest fixed part a table header can declare: every field entry a text
// of the largest declared size.
inline constexpr int32_t kMaxRecordSize = kMaxFieldEntries * (8192 + 1);

// Little-endian fixed-width coding.
using base::DecodeFixed16;
using base::DecodeFixed32;
using base::DecodeFixed64;
using base::EncodeFixed16;
using base::EncodeFixed32;
using base::EncodeFixed64;
inline void EncodeInt32(uint8_t* dst, int32_t v) {
  EncodeFixed32(dst, static_cast<uint32_t>(v));
}
inline int32_t DecodeInt32(const uint8_t* src) {
  return static_cast<int32_t>(DecodeFixed32(src));
}

// A name field of kNameSize bytes: at most 32 bytes of text (a longer text is
// cut), then zero bytes.
void EncodeName(uint8_t* dst, std::string_view name);
// The text up to the first zero byte, at most kNameSize bytes.
std::string DecodeName(const uint8_t* src);
// Text of a zero-terminated area of size bytes (up to the first zero byte).
std::string DecodeZeroText(const uint8_t* src, size_t size);
// name cut to kMaxNameLength bytes, as a name field stores it.
std::string CutName(std::string_view name);

// The database options.
struct TDBOptions {
  bool CompressBlobs = false;
  uint8_t CompressLevel = 0;
  std::string CompressAlgoName;
  bool Encrypt = false;
  uint8_t CryptMode = 0;
  std::string EncryptAlgoName;
  bool VerifyAfterWrite = false;
  std::array<uint8_t, kRandomFillerSize> RandomFiller{};
  std::string PasswordCheckText;

  void EncodeTo(uint8_t* dst) const;  // kDBOptionsSize bytes
  static TDBOptions DecodeFrom(const uint8_t* src);
};

// The table directory.
struct TTableTab {
  int32_t TableCount = 0;
  std::array<int32_t, kMaxTables> TableHeaderOffset{};

  void EncodeTo(uint8_t* dst) const;  // kTableTabSize bytes
  static TTableTab DecodeFrom(const uint8_t* src);
};

struct TFieldTabItem {
  std::string FieldName;
  uint8_t FieldType = 0;
  int32_t FieldSize = 0;
  uint8_t DataProcessMode = 0;
};

struct TIndexHeader {
  std::string IndexName;
  uint8_t IndexOptions = 0;
  std::array<int32_t, kMaxIndexFields> FieldIdx{-1, -1, -1, -1, -1, -1, -1, -1};
  int32_t IndexOffset = 0;
  int32_t StartIndex = 0;

  // The field numbers up to the first -1.
  TIntegerAry FieldIdxes() const;
};

struct TTableHeader {
  std::string TableName;
  int32_t RecTabOffset = 0;
  int32_t RecordTotal = 0;
  int32_t AutoIncCounter = 0;
  int32_t FieldCount = 0;
  std::array<TFieldTabItem, kMaxFieldEntries> FieldTab{};
  int32_t IndexCount = 0;
  std::array<TIndexHeader, kMaxIndexes> IndexHeader{};

  void EncodeTo(uint8_t* dst) const;  // kTableHeaderSize bytes
  // Counts read from a file are clamped to what the header holds (field count
  // 0..96, index count 0..8) so that a damaged header cannot index past them.
  static TTableHeader DecodeFrom(const uint8_t* src);
};

struct TRecordTabItem {
  int32_t DataOffset = 0;
  bool DeleteFlag = false;
};
using TRecordTabItems = std::vector<TRecordTabItem>;

struct TIndexTabItem {
  int32_t RecIndex = 0;
  int32_t Next = -1;
};
using TIndexTabItems = std::vector<TIndexTabItem>;

struct TBlobHeader {
  int32_t DataOffset = 0;
  int32_t DataSize = 0;
  int32_t AreaSize = 0;

  void EncodeTo(uint8_t* dst) const;  // kBlobHeaderSize bytes
  static TBlobHeader DecodeFrom(const uint8_t* src);
};

void EncodeRecordTabItem(uint8_t* dst, const TRecordTabItem& item);
TRecordTabItem DecodeRecordTabItem(const uint8_t* src);
void EncodeIndexTabItem(uint8_t* dst, const TIndexTabItem& item);
TIndexTabItem DecodeIndexTabItem(const uint8_t* src);

// Area length reserved for a blob of stored length L: always above L, a
// multiple of 64.
inline int32_t BlobAreaSize(int32_t storedLength) {
  return storedLength - storedLength % kBlobAreaUnit + kBlobAreaUnit;
}

// Position of record number n's entry in a record-table block at blockOffset
// (the block holding n), and likewise for an index-table block.
inline int64_t RecordTabEntryPos(int32_t blockOffset, int32_t n) {
  return int64_t{blockOffset} + 4 + int64_t{kRecordTabEntrySize} * (n % kEntriesPerBlock);
}
inline int64_t IndexTabEntryPos(int32_t blockOffset, int32_t n) {
  return int64_t{blockOffset} + 4 + int64_t{kIndexTabEntrySize} * (n % kEntriesPerBlock);
}

// Names (of tables, fields and indexes) are equal when they differ at most in
// the case of ASCII letters.
bool SameName(std::string_view a, std::string_view b);
// A stored name against a name given by a caller, which the file holds cut to
// 32 characters.
bool SameStoredName(std::string_view stored, std::string_view given);

// Field types a table can be created with, blob types (stored through a blob
// header), and types whose field size is declared.
bool IsCreatableFieldType(int32_t fieldType);
bool IsBlobFieldType(int32_t fieldType);
bool IsSizedFieldType(int32_t fieldType);
// Whether a table can be created with a field of this type and declared size:
// 1 to 8192 for the sized types, 0 for blobs, anything for the others.
bool IsValidFieldSize(int32_t fieldType, int32_t fieldSize);
// Size of a field's slot in a record's fixed part; 0 for an unknown type.
int32_t FieldSlotSize(int32_t fieldType, int32_t fieldSize);

}  // namespace format
}  // namespace engine
