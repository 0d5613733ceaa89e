// The engine's access to one database file: TTinyDBFileStream (a file stream
// that knows whether it was written since its last flush) and TTinyDBFileIO,
// which opens, validates, locks, reads and writes the file's structures, checks
// the password and codes stored data, and creates databases, tables and
// indexes. A TTinyDBFileIO is used from one thread; only its four coding
// operations are serialized (CodingLock).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/DataProcess.h"
#include "engine/SlotCoding.h"
#include "engine/TinyDBFormat.h"
#include "engine/TinyDatabaseLink.h"
#include "framework/FileStream.h"
#include "framework/MemoryStream.h"
#include "kit/EncryptBase.h"
#include "platform/FileSystem.h"

namespace engine {

using framework::EFOpenError;
using framework::fmCreate;
using framework::fmOpenRead;
using framework::fmOpenReadWrite;
using framework::fmOpenWrite;
using framework::fmShareDenyNone;
using framework::fmShareExclusive;
using framework::TFileStream;
using framework::TMemoryStream;

class TTinyDBFileStream : public TFileStream {
 public:
  TTinyDBFileStream(platform::FileSystem& fs, const std::string& fileName, uint16_t mode)
      : TFileStream(fs, fileName, mode) {}

  int64_t Write(const void* buffer, int64_t count) override;
  // Asks the operating system to write the file's data to disk.
  void Flush();
  bool Flushed() const { return flushed_; }

 private:
  bool flushed_ = true;
};

// The description of one field to create.
struct TFieldItem {
  std::string FieldName;
  int32_t FieldType = 0;
  int32_t FieldSize = 0;
  uint8_t DataProcessMode = 0;
};
TFieldItem NewFieldItem(std::string_view fieldName, int32_t fieldType, int32_t fieldSize = 0,
                        uint8_t dataProcessMode = 0);

// Names in-memory database images for the mtMemory medium: ":" followed by
// hexadecimal digits. Only registered streams can be opened by name, so a name
// never makes the engine follow an arbitrary address. The stream is borrowed;
// unregister it before destroying it.
std::string RegisterMemoryDatabase(TStream& stream);
void UnregisterMemoryDatabase(TStream& stream);
// The registered stream that name gives, or null.
TStream* FindMemoryDatabase(std::string_view name);

class TTinyDBFileIO {
 public:
  // database (not owned, may be null) supplies the medium, sharing, lock
  // settings and progress handlers; fs is where mtDisk files live.
  TTinyDBFileIO(TTinyDatabaseLink* database, platform::FileSystem& fs);
  ~TTinyDBFileIO();
  TTinyDBFileIO(const TTinyDBFileIO&) = delete;
  TTinyDBFileIO& operator=(const TTinyDBFileIO&) = delete;

  TTinyDatabaseLink* Database() const { return database_; }
  platform::FileSystem& FileSystem() const { return fs_; }
  const std::string& DatabaseName() const { return databaseName_; }
  TTinyDBMediumType MediumType() const { return mediumType_; }
  bool Exclusive() const { return exclusive_; }
  bool ReadOnly() const { return readOnly_; }
  bool FileIsReadOnly() const { return fileIsReadOnly_; }
  // The open database stream, null while closed.
  TStream* Stream() const { return stream_; }
  TCompressMgr& CompressMgr() { return compressMgr_; }
  TEncryptMgr& EncryptMgr() { return encryptMgr_; }
  const format::TDBOptions& DBOptions() const { return dbOptions_; }
  const format::TTableTab& TableTab() const { return tableTab_; }
  int32_t TableCount() const { return tableTab_.TableCount; }
  bool Encrypted() const { return dbOptions_.Encrypt; }
  bool CompressBlobs() const { return dbOptions_.CompressBlobs; }
  bool VerifyAfterWrite() const { return dbOptions_.VerifyAfterWrite; }

  bool IsOpen() const { return stream_ != nullptr; }
  bool Flushed() const;

  // Opens and validates the file (or, for mtMemory, the registered stream the
  // name gives) and reads its options and table directory. Nothing happens
  // when already open. Errors pass on; the object then stays closed.
  void Open(const std::string& fileName, TTinyDBMediumType mediumType, bool exclusive,
            bool readOnly);
  void Close();
  void Flush();

  // True when the file is not encrypted, or when password's check text matches
  // the stored one; only then is the cipher keyed with it.
  bool CheckPassword(std::string_view password);

  // The inter-process file lock on the byte at offset 1 (mtDisk only), retried
  // as the session says; not re-entrant. Raises "等待解锁超时" when retries run out.
  void Lock();
  void Unlock();

  // Structure reads and writes at their fixed places.
  void ReadDBOptions();
  void ReadTableTab();
  // Takes the directory from its kTableTabSize bytes as read from the file.
  void TakeTableTab(const uint8_t* raw);
  void WriteTableTab();
  void ReadTableHeader(int32_t tableIdx, format::TTableHeader& header);
  void WriteTableHeader(int32_t tableIdx, const format::TTableHeader& header);
  // Exactly size bytes at position (EStreamError when the file is shorter).
  void ReadBuffer(int64_t position, void* buffer, int64_t size);
  void WriteBuffer(int64_t position, const void* buffer, int64_t size);
  int64_t FileSize() const;

  void GetTableNames(std::vector<std::string>& list);
  // First table number whose name equals name (ASCII case ignored), -1 if none;
  // uses TableTab as it is.
  int32_t GetTableIdxByName(std::string_view name);
  // Like GetTableIdxByName, after reading the directory from the file again.
  bool TableExists(std::string_view name);
  static int32_t GetFieldIdxByName(const format::TTableHeader& header, std::string_view name);

  // The record total's entries of the table's record table, and the offsets of
  // the blocks read (one per 1024 entries). Refuses totals the file cannot hold.
  void ReadRecordTab(const format::TTableHeader& header, format::TRecordTabItems& items,
                     TIntegerAry& blockOffsets);
  void ReadIndexTab(const format::TTableHeader& header, int32_t indexIdx, TIntegerAry& blockOffsets,
                    format::TIndexTabItems& items);
  // Sets the deleted flag of the record-table entry at entryPosition.
  void MarkRecordDeleted(int64_t entryPosition);
  // One stored field, decoded into dest: via the record-table entry at
  // entryPosition plus fieldOffset, or at a known slot position.
  void ReadFieldData(TMemoryStream& dest, int64_t entryPosition, int32_t fieldOffset,
                     int32_t slotSize, bool isBlob, bool encrypted, bool compressed);
  void ReadStoredField(TMemoryStream& dest, int64_t position, int32_t slotSize, bool isBlob,
                       bool encrypted, bool compressed);

  // Coding of stored data under CodingLock: compression then encryption, and
  // back. source and dest may be the same stream.
  void EncodeData(TMemoryStream& source, TMemoryStream& dest, bool encrypt, bool compress);
  void DecodeData(TMemoryStream& source, TMemoryStream& dest, bool encrypt, bool compress);
  void EncodeField(const void* source, void* dest, bool encrypt, int32_t size);
  void DecodeField(const void* source, void* dest, bool encrypt, int32_t size);
  // count slots under one hold of CodingLock, each as DecodeField decodes it;
  // the enciphered ones go to the cipher in one batch. Slots must not overlap.
  void DecodeFields(const TSlotCoding* slots, int32_t count);
  // The same for encoding, each slot as EncodeField encodes it.
  void EncodeFields(const TSlotCoding* slots, int32_t count);

  // Creates (or replaces) a database file with an empty head; false when the
  // file cannot be written. An unknown cipher name raises.
  bool CreateDatabase(const std::string& fileName, bool compressBlobs, uint8_t compressionLevel,
                      std::string_view compressorName, bool encrypt, std::string_view cipherName,
                      std::string_view password, bool verifyAfterWrite);
  bool CreateTable(std::string_view tableName, const std::vector<TFieldItem>& fields);
  // Under the lock, after ReadTableTab: drops directory entries whose header
  // is not in the file (a table creation an older writer did not finish);
  // returns how many, and with dryRun only counts them.
  int32_t DropDanglingTables(bool dryRun = false);
  bool DeleteTable(std::string_view tableName);
  bool CreateIndex(std::string_view tableName, std::string_view indexName, uint8_t options,
                   const std::vector<std::string>& fieldNames);

 private:
  TTinyDBFileStream* DiskStream() const;
  std::string ReadTableName(int32_t tableIdx);
  // ReadBuffer of one of the file's structures (what names it); a read past
  // the end raises the engine's error naming the file and the structure.
  void ReadStructure(int64_t position, void* buffer, int64_t size, const std::string& what);
  void CheckSignature(TStream& stream, const std::string& fileName);
  void WriteAt(int64_t position, const void* buffer, int64_t size);
  void CodeFields(const TSlotCoding* slots, int32_t count, bool encode);

  TTinyDatabaseLink* database_;
  platform::FileSystem& fs_;
  std::string databaseName_;
  TTinyDBMediumType mediumType_ = mtDisk;
  bool exclusive_ = false;
  bool readOnly_ = false;
  bool fileIsReadOnly_ = false;
  TStream* stream_ = nullptr;
  std::unique_ptr<TTinyDBFileStream> ownedStream_;
  TCompressMgr compressMgr_;
  TEncryptMgr encryptMgr_;
  format::TDBOptions dbOptions_;
  format::TTableTab tableTab_;
  std::mutex codingLock_;
  // The enciphered slots of one DecodeFields call (under CodingLock).
  std::vector<kit::TCodingUnit> codingUnits_;
};

// Not empty and no byte below 32.
bool IsValidName(std::string_view text);
// The password check text stored in a database's options.
std::string PasswordCheckText(std::string_view password);

}  // namespace engine
