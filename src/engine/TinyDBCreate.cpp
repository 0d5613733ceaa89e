// Creation of database files, tables and indexes, and deletion of tables.
#include <chrono>
#include <cstring>
#include <random>

#include "base/Text.h"
#include "engine/DatabaseError.h"
#include "engine/EngineMessages.h"
#include "engine/TinyDBFileIO.h"
#include "engine/TinyDefs.h"

namespace engine {
namespace {

// Holds the file lock for a scope and releases it whatever happens; an error
// of the release itself is not allowed to replace the error that ended the
// scope.
class LockScope {
 public:
  // If Lock throws, the object never comes to exist and the destructor does not run, so a lock
  // that was not obtained is not released.
  explicit LockScope(TTinyDBFileIO& io) : io_(io) { io_.Lock(); }
  ~LockScope() {
    try {
      io_.Unlock();
    } catch (...) {
    }
  }
  // A copy would release the same lock a second time.
  LockScope(const LockScope&) = delete;
  LockScope& operator=(const LockScope&) = delete;

 private:
  TTinyDBFileIO& io_;
};

}  // namespace

// Works on the directory already in memory, so ReadTableTab has to run first, under the file lock.
// Returns how many entries lack a complete header inside the file. Tables behind a dropped entry
// move to lower numbers, so table numbers found earlier no longer hold.
int32_t TTinyDBFileIO::DropDanglingTables(bool dryRun) {
  const int64_t size = FileSize();
  // A copy, so that a dry run leaves tableTab_ as it was.
  format::TTableTab tab = tableTab_;
  int32_t kept = 0;
  for (int32_t k = 0; k < tab.TableCount; ++k) {
    const int64_t at = tab.TableHeaderOffset[static_cast<size_t>(k)];
    // Packs the good entries to the front in place; kept is at most k, so no unread slot is
    // overwritten. With good, bad, good, the third offset moves to slot 1, kept ends at 2 and
    // dropped is 1.
    if (at >= format::kHeadSize && at + format::kTableHeaderSize <= size)
      tab.TableHeaderOffset[static_cast<size_t>(kept++)] = static_cast<int32_t>(at);
  }
  const int32_t dropped = tab.TableCount - kept;
  if (dropped == 0 || dryRun) return dropped;
  tab.TableCount = kept;
  tableTab_ = tab;
  WriteTableTab();
  return dropped;
}

// Builds the fixed head in memory and writes it to a new disk file or over the start of a
// registered memory stream, as mediumType_ says. The database is not opened. A failure while
// writing gives false, but an error raised while the head is being built reaches the caller.
bool TTinyDBFileIO::CreateDatabase(const std::string& fileName, bool compressBlobs,
                                   uint8_t compressionLevel, std::string_view compressorName,
                                   bool encrypt, std::string_view cipherName,
                                   std::string_view password, bool verifyAfterWrite) {
  // Zeroed first, so that bytes no later step fills are written as zeros.
  uint8_t head[format::kHeadSize] = {};
  std::memcpy(head + format::kSignatureOffset, format::kSignature, sizeof format::kSignature);
  std::memcpy(head + format::kVersionOffset, format::kVersion, sizeof format::kVersion);
  if (encrypt)
    EncryptWithPassword(head + format::kExtensionOffset, format::kExtensionCipheredSize, cipherName,
                        password, 0);
  format::TDBOptions options;
  options.CompressBlobs = compressBlobs;
  options.CompressLevel = compressionLevel;
  options.CompressAlgoName = format::CutName(compressorName);
  options.Encrypt = encrypt;
  options.CryptMode = 0;
  options.EncryptAlgoName = format::CutName(cipherName);
  options.VerifyAfterWrite = verifyAfterWrite;
  std::mt19937 random(
      static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count() ^
                            std::chrono::system_clock::now().time_since_epoch().count()));
  std::uniform_int_distribution<int> filler(0, 102);
  // Each byte falls in 20 to 122, since the distribution yields 0 to 102 with both ends included.
  for (auto& b : options.RandomFiller) b = static_cast<uint8_t>(20 + filler(random));
  options.PasswordCheckText =
      PasswordCheckText(password).substr(0, format::kMaxPasswordCheckLength);
  options.EncodeTo(head + format::kDBOptionsOffset);
  format::TTableTab().EncodeTo(head + format::kTableTabOffset);

  try {
    if (mediumType_ == mtDisk) {
      // Without sharing, so that a file another opener has open is refused
      // rather than cut short under it; the head goes down in one write.
      TFileStream file(fs_, fileName, fmCreate | fmShareExclusive);
      file.WriteBuffer(head, format::kHeadSize);
    } else {
      // A memory database cannot be created from its name alone: the stream must have been
      // registered with RegisterMemoryDatabase.
      TStream* memory = FindMemoryDatabase(fileName);
      if (memory == nullptr) return false;
      memory->SetPosition(0);
      memory->WriteBuffer(head, format::kHeadSize);
    }
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

// Appends a table header at the end of the file and enters it in the directory. True is the only
// result returned; a refusal or a failed write is raised as an error.
bool TTinyDBFileIO::CreateTable(std::string_view tableName, const std::vector<TFieldItem>& fields) {
  if (!IsValidName(tableName)) DatabaseErrorFmt(msg::kInvalidTableName, tableName);
  int32_t autoIncField = -1;
  {
    // Held from the checks to the last write, so that another writer using the lock cannot take
    // the same file end or directory slot in between.
    LockScope lock(*this);
    if (static_cast<int32_t>(fields.size()) > format::kMaxTableFields)
      DatabaseError(msg::kTooManyFields);
    if (fields.empty()) DatabaseError(msg::kFieldNameRequired);
    for (const TFieldItem& f : fields) {
      if (!format::IsCreatableFieldType(f.FieldType))
        DatabaseErrorFmt(msg::kUnsupportedType, f.FieldName);
      if (!IsValidName(f.FieldName)) DatabaseErrorFmt(msg::kInvalidFieldName, f.FieldName);
      if (!format::IsValidFieldSize(f.FieldType, f.FieldSize))
        DatabaseError(msg::kInvalidFieldSize);
    }
    // Names are compared as they will be stored: two long names that differ only behind the cut
    // would be the same field in the file.
    for (size_t i = 0; i < fields.size(); ++i)
      for (size_t j = i + 1; j < fields.size(); ++j)
        if (format::SameName(format::CutName(fields[i].FieldName),
                             format::CutName(fields[j].FieldName)))
          DatabaseErrorFmt(msg::kDuplicateFieldName, fields[i].FieldName);
    for (size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].FieldType != ftAutoInc) continue;
      if (autoIncField >= 0) DatabaseError(msg::kDuplicateAutoInc);
      autoIncField = static_cast<int32_t>(i);
    }

    ReadTableTab();
    // Comes before the limit test, so that dangling entries do not use up table slots. It also has
    // to come before the file grows, or an entry pointing past the old end could come to point
    // into the new data.
    DropDanglingTables();
    if (tableTab_.TableCount >= format::kMaxTables) DatabaseError(msg::kTooManyTables);
    if (GetTableIdxByName(tableName) != -1) DatabaseErrorFmt(msg::kDuplicateTableName, tableName);

    const int64_t end = FileSize();
    // Tested before anything is written, so a refused table leaves no header behind.
    if (end + format::kTableHeaderSize > format::kMaxFileSize)
      throw EStreamError("Stream write error");
    const int32_t idx = tableTab_.TableCount;

    format::TTableHeader header;
    header.TableName = format::CutName(tableName);
    header.FieldCount = static_cast<int32_t>(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
      format::TFieldTabItem& e = header.FieldTab[i];
      e.FieldName = format::CutName(fields[i].FieldName);
      e.FieldType = static_cast<uint8_t>(fields[i].FieldType);
      // Types without a size of their own store 0, whatever size the caller passed.
      e.FieldSize = format::IsSizedFieldType(fields[i].FieldType) ? fields[i].FieldSize : 0;
      e.DataProcessMode = fields[i].DataProcessMode;
    }
    // The primary index of an auto-increment field is part of the header from
    // the start, as the index creation that follows the header would write it,
    // so that no table is ever seen without it.
    if (autoIncField >= 0) {
      format::TIndexHeader& index = header.IndexHeader[0];
      index.IndexName = header.FieldTab[static_cast<size_t>(autoIncField)].FieldName;
      index.IndexOptions = tiPrimary;
      index.FieldIdx[0] = autoIncField;
      // The position right behind the header, which is the end of the file once the header has
      // been written; CreateIndex likewise uses the end of the file.
      index.IndexOffset = static_cast<int32_t>(end + format::kTableHeaderSize);
      index.StartIndex = 0;
      header.IndexCount = 1;
    }
    // The header first, then the directory entry that makes it a table: a
    // writer stopped in between leaves only unused space.
    uint8_t raw[format::kTableHeaderSize];
    header.EncodeTo(raw);
    WriteAt(end, raw, sizeof raw);
    tableTab_.TableHeaderOffset[static_cast<size_t>(idx)] = static_cast<int32_t>(end);
    tableTab_.TableCount = idx + 1;
    WriteTableTab();
  }
  return true;
}

// Only the directory entry goes; the header and records stay in the file as unused space and the
// file does not shrink. Tables behind the deleted one move down by one number.
bool TTinyDBFileIO::DeleteTable(std::string_view tableName) {
  if (!IsValidName(tableName)) DatabaseErrorFmt(msg::kInvalidTableName, tableName);
  LockScope lock(*this);
  ReadTableTab();
  DropDanglingTables();
  const int32_t i = GetTableIdxByName(tableName);
  if (i == -1) DatabaseErrorFmt(msg::kTableNotFound, tableName);
  // Closes the gap: deleting number 1 from offsets A, B, C, D leaves A, C, D, D, and the lowered
  // count hides the last slot.
  for (int32_t k = i; k + 1 < tableTab_.TableCount; ++k)
    tableTab_.TableHeaderOffset[static_cast<size_t>(k)] =
        tableTab_.TableHeaderOffset[static_cast<size_t>(k + 1)];
  --tableTab_.TableCount;
  WriteTableTab();
  return true;
}

// Adds an index definition to the header of a table without records. Every check runs before the
// header copy is changed, and one header write then puts the new entry and the raised count into
// the file together.
bool TTinyDBFileIO::CreateIndex(std::string_view tableName, std::string_view indexName,
                                uint8_t options, const std::vector<std::string>& fieldNames) {
  if (!IsValidName(tableName)) DatabaseErrorFmt(msg::kInvalidTableName, tableName);
  if (!IsValidName(indexName)) DatabaseErrorFmt(msg::kInvalidIndexName, indexName);
  LockScope lock(*this);
  ReadTableTab();
  DropDanglingTables();
  const int32_t i = GetTableIdxByName(tableName);
  if (i == -1) DatabaseErrorFmt(msg::kTableNotFound, tableName);
  format::TTableHeader header;
  ReadTableHeader(i, header);

  if (header.IndexCount >= format::kMaxIndexes) DatabaseError(msg::kTooManyIndexes);
  // Compared in its stored, cut form, so names that differ only behind the cut count as
  // duplicates.
  const std::string storedName = format::CutName(indexName);
  for (int32_t k = 0; k < header.IndexCount; ++k)
    if (format::SameName(header.IndexHeader[static_cast<size_t>(k)].IndexName, storedName))
      DatabaseErrorFmt(msg::kDuplicateIndexName, indexName);
  if (options & tiPrimary)
    for (int32_t k = 0; k < header.IndexCount; ++k)
      if (header.IndexHeader[static_cast<size_t>(k)].IndexOptions & tiPrimary)
        DatabaseError(msg::kDuplicatePrimary);
  // No index entries are built here for existing records, so a table that already has some is
  // refused.
  if (header.RecordTotal > 0) DatabaseError(msg::kCreateIndexFailed);

  if (fieldNames.empty()) DatabaseError(msg::kFieldNameRequired);
  for (size_t a = 0; a < fieldNames.size(); ++a)
    for (size_t b = a + 1; b < fieldNames.size(); ++b)
      if (format::SameName(fieldNames[a], fieldNames[b]))
        DatabaseErrorFmt(msg::kDuplicateFieldName, fieldNames[a]);
  for (const std::string& name : fieldNames) {
    const int32_t f = GetFieldIdxByName(header, name);
    if (f == -1) DatabaseErrorFmt(msg::kFieldNotFound, name);
    // Keys are compared by value; a blob's content is not part of the record.
    if (format::IsBlobFieldType(header.FieldTab[static_cast<size_t>(f)].FieldType))
      DatabaseErrorFmt(msg::kBlobIndexField, name);
  }

  // The first slot behind the counted ones; it is reset so that nothing left over in the header
  // shows through.
  format::TIndexHeader& entry = header.IndexHeader[static_cast<size_t>(header.IndexCount)];
  entry = format::TIndexHeader{};
  entry.IndexName = storedName;
  entry.IndexOptions = options;
  for (size_t k = 0; k < fieldNames.size() && k < format::kMaxIndexFields; ++k)
    entry.FieldIdx[k] = GetFieldIdxByName(header, fieldNames[k]);
  entry.IndexOffset = static_cast<int32_t>(FileSize());
  entry.StartIndex = 0;
  ++header.IndexCount;
  WriteTableHeader(i, header);
  return true;
}

}  // namespace engine
