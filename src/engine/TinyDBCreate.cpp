// Creation of database files, tables and indexes, and deletion of tables.
#include <chrono>
#include <cstring>
#include <random>

#include "base/Text.h"
#include "engine/DatabaseError.h"
#include "engine/TinyDBFileIO.h"
#include "engine/TinyDefs.h"

namespace engine {
namespace {

constexpr char kInvalidTableName[] = "无效的表名“%s”";
constexpr char kTooManyFields[] = "字段太多";
constexpr char kFieldNameRequired[] = "需要字段名";
constexpr char kUnsupportedType[] = "字段“%s”是一个不支持的类型";
constexpr char kInvalidFieldName[] = "无效的字段名“%s”";
constexpr char kInvalidFieldSize[] = "无效的字段大小";
constexpr char kDuplicateFieldName[] = "重复的字段名“%s”";
constexpr char kDuplicateAutoInc[] = "重复的 AutoInc 字段";
constexpr char kTooManyTables[] = "表太多";
constexpr char kDuplicateTableName[] = "重复的表名“%s”";
constexpr char kTableNotFound[] = "表“%s”未找到";
constexpr char kInvalidIndexName[] = "无效的索引名称“%s”";
constexpr char kTooManyIndexes[] = "索引太多";
constexpr char kDuplicateIndexName[] = "重复的索引名称“%s”";
constexpr char kDuplicatePrimary[] = "重复的主索引";
constexpr char kCreateIndexFailed[] = "创建索引失败";
constexpr char kFieldNotFound[] = "字段“%s”未找到";

bool SameName(std::string_view a, std::string_view b) {
  return base::EqualsIgnoringAsciiCase(a, b);
}

// Holds the file lock for a scope and releases it whatever happens; an error
// of the release itself is not allowed to replace the error that ended the
// scope.
class LockScope {
 public:
  explicit LockScope(TTinyDBFileIO& io) : io_(io) { io_.Lock(); }
  ~LockScope() {
    try {
      io_.Unlock();
    } catch (...) {
    }
  }
  LockScope(const LockScope&) = delete;
  LockScope& operator=(const LockScope&) = delete;

 private:
  TTinyDBFileIO& io_;
};

}  // namespace

bool TTinyDBFileIO::CreateDatabase(const std::string& fileName, bool compressBlobs,
                                   uint8_t compressionLevel, std::string_view compressorName,
                                   bool encrypt, std::string_view cipherName,
                                   std::string_view password, bool verifyAfterWrite) {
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
  for (auto& b : options.RandomFiller) b = static_cast<uint8_t>(20 + filler(random));
  options.PasswordCheckText =
      PasswordCheckText(password).substr(0, format::kMaxPasswordCheckLength);
  options.EncodeTo(head + format::kDBOptionsOffset);
  format::TTableTab().EncodeTo(head + format::kTableTabOffset);

  try {
    if (mediumType_ == mtDisk) {
      TFileStream file(fs_, fileName, fmCreate);
      file.WriteBuffer(head, format::kSignatureSize);
      file.WriteBuffer(head + format::kExtensionOffset, format::kExtensionSize);
      file.WriteBuffer(head + format::kDBOptionsOffset, format::kDBOptionsSize);
      file.WriteBuffer(head + format::kTableTabOffset, format::kTableTabSize);
    } else {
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

bool TTinyDBFileIO::CreateTable(std::string_view tableName, const std::vector<TFieldItem>& fields) {
  if (!IsValidName(tableName)) DatabaseErrorFmt(kInvalidTableName, tableName);
  int32_t autoIncField = -1;
  {
    LockScope lock(*this);
    if (static_cast<int32_t>(fields.size()) > format::kMaxTableFields)
      DatabaseError(kTooManyFields);
    if (fields.empty()) DatabaseError(kFieldNameRequired);
    for (const TFieldItem& f : fields) {
      if (!format::IsCreatableFieldType(f.FieldType))
        DatabaseErrorFmt(kUnsupportedType, f.FieldName);
      if (!IsValidName(f.FieldName)) DatabaseErrorFmt(kInvalidFieldName, f.FieldName);
      if (format::IsBlobFieldType(f.FieldType) && f.FieldSize != 0)
        DatabaseError(kInvalidFieldSize);
      if (format::IsSizedFieldType(f.FieldType) && (f.FieldSize < 1 || f.FieldSize > 8192))
        DatabaseError(kInvalidFieldSize);
    }
    for (size_t i = 0; i < fields.size(); ++i)
      for (size_t j = i + 1; j < fields.size(); ++j)
        if (SameName(format::CutName(fields[i].FieldName), format::CutName(fields[j].FieldName)))
          DatabaseErrorFmt(kDuplicateFieldName, fields[i].FieldName);
    for (size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].FieldType != ftAutoInc) continue;
      if (autoIncField >= 0) DatabaseError(kDuplicateAutoInc);
      autoIncField = static_cast<int32_t>(i);
    }

    ReadTableTab();
    if (tableTab_.TableCount >= format::kMaxTables) DatabaseError(kTooManyTables);
    if (GetTableIdxByName(tableName) != -1) DatabaseErrorFmt(kDuplicateTableName, tableName);

    const int64_t end = FileSize();
    if (end + format::kTableHeaderSize > format::kMaxFileSize)
      throw EStreamError("Stream write error");
    const int32_t idx = tableTab_.TableCount;
    tableTab_.TableHeaderOffset[static_cast<size_t>(idx)] = static_cast<int32_t>(end);
    tableTab_.TableCount = idx + 1;
    WriteTableTab();

    format::TTableHeader header;
    header.TableName = format::CutName(tableName);
    header.FieldCount = static_cast<int32_t>(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
      format::TFieldTabItem& e = header.FieldTab[i];
      e.FieldName = format::CutName(fields[i].FieldName);
      e.FieldType = static_cast<uint8_t>(fields[i].FieldType);
      e.FieldSize = format::IsSizedFieldType(fields[i].FieldType) ? fields[i].FieldSize : 0;
      e.DataProcessMode = fields[i].DataProcessMode;
    }
    WriteTableHeader(idx, header);
  }
  if (autoIncField >= 0) {
    const std::string name = format::CutName(fields[static_cast<size_t>(autoIncField)].FieldName);
    bool created = false;
    try {
      created = CreateIndex(tableName, name, tiPrimary, {name});
    } catch (const std::exception&) {
      created = false;
    }
    if (!created) {
      DeleteTable(tableName);
      return false;
    }
  }
  return true;
}

bool TTinyDBFileIO::DeleteTable(std::string_view tableName) {
  if (!IsValidName(tableName)) DatabaseErrorFmt(kInvalidTableName, tableName);
  LockScope lock(*this);
  ReadTableTab();
  const int32_t i = GetTableIdxByName(tableName);
  if (i == -1) DatabaseErrorFmt(kTableNotFound, tableName);
  for (int32_t k = i; k + 1 < tableTab_.TableCount; ++k)
    tableTab_.TableHeaderOffset[static_cast<size_t>(k)] =
        tableTab_.TableHeaderOffset[static_cast<size_t>(k + 1)];
  --tableTab_.TableCount;
  WriteTableTab();
  return true;
}

bool TTinyDBFileIO::CreateIndex(std::string_view tableName, std::string_view indexName,
                                uint8_t options, const std::vector<std::string>& fieldNames) {
  if (!IsValidName(tableName)) DatabaseErrorFmt(kInvalidTableName, tableName);
  if (!IsValidName(indexName)) DatabaseErrorFmt(kInvalidIndexName, indexName);
  LockScope lock(*this);
  ReadTableTab();
  const int32_t i = GetTableIdxByName(tableName);
  if (i == -1) DatabaseErrorFmt(kTableNotFound, tableName);
  format::TTableHeader header;
  ReadTableHeader(i, header);

  if (header.IndexCount >= format::kMaxIndexes) DatabaseError(kTooManyIndexes);
  const std::string storedName = format::CutName(indexName);
  for (int32_t k = 0; k < header.IndexCount; ++k)
    if (SameName(header.IndexHeader[static_cast<size_t>(k)].IndexName, storedName))
      DatabaseErrorFmt(kDuplicateIndexName, indexName);
  if (options & tiPrimary)
    for (int32_t k = 0; k < header.IndexCount; ++k)
      if (header.IndexHeader[static_cast<size_t>(k)].IndexOptions & tiPrimary)
        DatabaseError(kDuplicatePrimary);
  if (header.RecordTotal > 0) DatabaseError(kCreateIndexFailed);

  if (fieldNames.empty()) DatabaseError(kFieldNameRequired);
  for (size_t a = 0; a < fieldNames.size(); ++a)
    for (size_t b = a + 1; b < fieldNames.size(); ++b)
      if (SameName(fieldNames[a], fieldNames[b]))
        DatabaseErrorFmt(kDuplicateFieldName, fieldNames[a]);
  for (const std::string& name : fieldNames)
    if (GetFieldIdxByName(header, name) == -1) DatabaseErrorFmt(kFieldNotFound, name);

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
