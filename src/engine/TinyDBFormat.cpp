// Encoding and decoding of the database file's structures.
#include "engine/TinyDBFormat.h"

#include "base/Text.h"

#include <algorithm>

namespace engine::format {

// Converts the file's structures between memory and fixed byte images, with paired encoders and
// decoders that must agree on each offset. The structure encoders named EncodeTo clear their whole
// image first, so bytes they do not set are zero; callers supply buffers of the full size. Names
// pass through EncodeName, which cuts and zero-fills them, and DecodeName, which stops at the
// first zero. Table headers limit their field and index loops to the array sizes, whatever count
// is stored. The functions at the end compare names and decide which field types and sizes are
// accepted and how many bytes a field takes in a record.
void EncodeName(uint8_t* dst, std::string_view name) {
  std::memset(dst, 0, kNameSize);
  const size_t n = std::min<size_t>(name.size(), kMaxNameLength);
  std::memcpy(dst, name.data(), n);
}

// Stops at the first zero byte or after size bytes, so text that fills its whole area is still
// read within bounds.
std::string DecodeZeroText(const uint8_t* src, size_t size) {
  const auto* end = std::find(src, src + size, uint8_t{0});
  return std::string(reinterpret_cast<const char*>(src), static_cast<size_t>(end - src));
}

std::string DecodeName(const uint8_t* src) {
  return DecodeZeroText(src, kNameSize);
}

// Gives the name as EncodeName would store it; the limit counts bytes, not characters.
std::string CutName(std::string_view name) {
  return std::string(name.substr(0, std::min<size_t>(name.size(), kMaxNameLength)));
}

void TDBOptions::EncodeTo(uint8_t* dst) const {
  std::memset(dst, 0, kDBOptionsSize);
  dst[kOptCompressBlobs] = CompressBlobs ? 1 : 0;
  dst[kOptCompressLevel] = CompressLevel;
  EncodeName(dst + kOptCompressName, CompressAlgoName);
  dst[kOptEncrypt] = Encrypt ? 1 : 0;
  dst[kOptCryptMode] = CryptMode;
  EncodeName(dst + kOptEncryptName, EncryptAlgoName);
  dst[kOptVerifyAfterWrite] = VerifyAfterWrite ? 1 : 0;
  // Copied as raw bytes at full length, since zero bytes in it are data and do not end it.
  std::memcpy(dst + kOptRandomFiller, RandomFiller.data(), kRandomFillerSize);
  const size_t n = std::min<size_t>(PasswordCheckText.size(), kMaxPasswordCheckLength);
  std::memcpy(dst + kOptPasswordCheck, PasswordCheckText.data(), n);
}

TDBOptions TDBOptions::DecodeFrom(const uint8_t* src) {
  TDBOptions o;
  o.CompressBlobs = src[kOptCompressBlobs] != 0;
  o.CompressLevel = src[kOptCompressLevel];
  o.CompressAlgoName = DecodeName(src + kOptCompressName);
  o.Encrypt = src[kOptEncrypt] != 0;
  o.CryptMode = src[kOptCryptMode];
  o.EncryptAlgoName = DecodeName(src + kOptEncryptName);
  o.VerifyAfterWrite = src[kOptVerifyAfterWrite] != 0;
  std::memcpy(o.RandomFiller.data(), src + kOptRandomFiller, kRandomFillerSize);
  o.PasswordCheckText = DecodeZeroText(src + kOptPasswordCheck, kPasswordCheckSize);
  return o;
}

void TTableTab::EncodeTo(uint8_t* dst) const {
  std::memset(dst, 0, kTableTabSize);
  EncodeInt32(dst, TableCount);
  // Offsets start at byte 8, so entry 3 lies at byte 20; bytes 4 to 7 stay zero. Every entry is
  // written, including those beyond TableCount.
  for (int i = 0; i < kMaxTables; ++i) EncodeInt32(dst + 8 + 4 * i, TableHeaderOffset[i]);
}

TTableTab TTableTab::DecodeFrom(const uint8_t* src) {
  TTableTab t;
  // The count is kept exactly as stored, unlike the clamped counts of a table header.
  t.TableCount = DecodeInt32(src);
  for (int i = 0; i < kMaxTables; ++i) t.TableHeaderOffset[i] = DecodeInt32(src + 8 + 4 * i);
  return t;
}

// The first -1 ends the list: 2, 0, -1 gives the two fields 2 and 0, in index order. With no -1,
// all entries are returned.
TIntegerAry TIndexHeader::FieldIdxes() const {
  TIntegerAry out;
  for (int32_t f : FieldIdx) {
    if (f == -1) break;
    out.push_back(f);
  }
  return out;
}

void TTableHeader::EncodeTo(uint8_t* dst) const {
  std::memset(dst, 0, kTableHeaderSize);
  EncodeName(dst, TableName);
  EncodeInt32(dst + kThRecTabOffset, RecTabOffset);
  EncodeInt32(dst + kThRecordTotal, RecordTotal);
  EncodeInt32(dst + kThAutoIncCounter, AutoIncCounter);
  EncodeInt32(dst + kThFieldCount, FieldCount);
  // Only the loop is limited; the count above is written as it stands. A FieldCount of -1 writes
  // no entries.
  const int32_t fields = std::clamp(FieldCount, 0, kMaxFieldEntries);
  for (int i = 0; i < fields; ++i) {
    uint8_t* e = dst + kThFieldTab + kFieldEntrySize * i;
    const TFieldTabItem& f = FieldTab[i];
    EncodeName(e, f.FieldName);
    e[33] = f.FieldType;
    EncodeInt32(e + 34, f.FieldSize);
    e[38] = f.DataProcessMode;
  }
  EncodeInt32(dst + kThIndexCount, IndexCount);
  const int32_t indexes = std::clamp(IndexCount, 0, kMaxIndexes);
  for (int i = 0; i < indexes; ++i) {
    uint8_t* e = dst + kThIndexTab + kIndexEntrySize * i;
    const TIndexHeader& x = IndexHeader[i];
    EncodeName(e, x.IndexName);
    e[33] = x.IndexOptions;
    // All slots are written, including the -1 that ends the list. They start at byte 34 and
    // IndexOffset follows at 66, which leaves room for eight 4-byte numbers.
    for (int k = 0; k < kMaxIndexFields; ++k) EncodeInt32(e + 34 + 4 * k, x.FieldIdx[k]);
    EncodeInt32(e + 66, x.IndexOffset);
    EncodeInt32(e + 70, x.StartIndex);
  }
}

TTableHeader TTableHeader::DecodeFrom(const uint8_t* src) {
  TTableHeader h;
  h.TableName = DecodeName(src);
  h.RecTabOffset = DecodeInt32(src + kThRecTabOffset);
  h.RecordTotal = DecodeInt32(src + kThRecordTotal);
  h.AutoIncCounter = DecodeInt32(src + kThAutoIncCounter);
  // Clamped before use so that a damaged count cannot index past FieldTab. The clamped value stays
  // in the header and is what a later EncodeTo writes.
  h.FieldCount = std::clamp(DecodeInt32(src + kThFieldCount), 0, kMaxFieldEntries);
  for (int i = 0; i < h.FieldCount; ++i) {
    const uint8_t* e = src + kThFieldTab + kFieldEntrySize * i;
    TFieldTabItem& f = h.FieldTab[i];
    f.FieldName = DecodeName(e);
    f.FieldType = e[33];
    f.FieldSize = DecodeInt32(e + 34);
    f.DataProcessMode = e[38];
  }
  h.IndexCount = std::clamp(DecodeInt32(src + kThIndexCount), 0, kMaxIndexes);
  for (int i = 0; i < h.IndexCount; ++i) {
    const uint8_t* e = src + kThIndexTab + kIndexEntrySize * i;
    TIndexHeader& x = h.IndexHeader[i];
    x.IndexName = DecodeName(e);
    x.IndexOptions = e[33];
    for (int k = 0; k < kMaxIndexFields; ++k) x.FieldIdx[k] = DecodeInt32(e + 34 + 4 * k);
    x.IndexOffset = DecodeInt32(e + 66);
    x.StartIndex = DecodeInt32(e + 70);
  }
  return h;
}

void TBlobHeader::EncodeTo(uint8_t* dst) const {
  std::memset(dst, 0, kBlobHeaderSize);
  EncodeInt32(dst, DataOffset);
  EncodeInt32(dst + 4, DataSize);
  EncodeInt32(dst + 8, AreaSize);
}

TBlobHeader TBlobHeader::DecodeFrom(const uint8_t* src) {
  return TBlobHeader{DecodeInt32(src), DecodeInt32(src + 4), DecodeInt32(src + 8)};
}

// Sets only the offset and the flag byte, without clearing the destination first.
void EncodeRecordTabItem(uint8_t* dst, const TRecordTabItem& item) {
  EncodeInt32(dst, item.DataOffset);
  dst[4] = item.DeleteFlag ? 1 : 0;
}

TRecordTabItem DecodeRecordTabItem(const uint8_t* src) {
  // Any nonzero flag byte reads as deleted, though the encoder writes only 1.
  return TRecordTabItem{DecodeInt32(src), src[4] != 0};
}

void EncodeIndexTabItem(uint8_t* dst, const TIndexTabItem& item) {
  EncodeInt32(dst, item.RecIndex);
  EncodeInt32(dst + 4, item.Next);
}

TIndexTabItem DecodeIndexTabItem(const uint8_t* src) {
  return TIndexTabItem{DecodeInt32(src), DecodeInt32(src + 4)};
}

bool SameName(std::string_view a, std::string_view b) {
  return base::EqualsIgnoringAsciiCase(a, b);
}

// Only the given name is cut, because the stored one was cut when encoded. An overlong name
// therefore still finds the entry created with it.
bool SameStoredName(std::string_view stored, std::string_view given) {
  return SameName(stored, given.substr(0, std::min<size_t>(given.size(), kMaxNameLength)));
}

// A type added here also needs a case in FieldSlotSize, whose default is 0.
bool IsCreatableFieldType(int32_t t) {
  switch (t) {
    case ftString:
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBoolean:
    case ftFloat:
    case ftCurrency:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftAutoInc:
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftFixedChar:
    case ftLargeint:
      return true;
    default:
      return false;
  }
}

bool IsBlobFieldType(int32_t t) {
  // The range test depends on the numeric order of the type constants.
  return (t >= ftBlob && t <= ftTypedBinary) || t == ftOraBlob || t == ftOraClob;
}

bool IsSizedFieldType(int32_t t) {
  return t == ftString || t == ftFixedChar || t == ftWideString || t == ftGuid;
}

// Blob types must have size 0 and sized types 1 to 8192; for the other types the size is ignored
// and any value passes.
bool IsValidFieldSize(int32_t t, int32_t fieldSize) {
  if (IsBlobFieldType(t)) return fieldSize == 0;
  return !IsSizedFieldType(t) || (fieldSize >= 1 && fieldSize <= 8192);
}

// A result of 0 means the type has no slot size here or the given size is unusable. Blob types
// take a fixed header, however long their data is, and a string of size 20 takes 21 bytes.
int32_t FieldSlotSize(int32_t t, int32_t fieldSize) {
  if (IsBlobFieldType(t)) return kBlobHeaderSize;
  switch (t) {
    case ftString:
    case ftFixedChar:  // a damaged size must not overflow
      return fieldSize < 0 || fieldSize >= kMaxFileSize ? 0 : fieldSize + 1;
    case ftSmallint:
    case ftWord:
    case ftBoolean:
      return 2;
    case ftInteger:
    case ftDate:
    case ftTime:
    case ftAutoInc:
      return 4;
    case ftFloat:
    case ftCurrency:
    case ftDateTime:
    case ftLargeint:
      return 8;
    default:
      return 0;
  }
}

}  // namespace engine::format
