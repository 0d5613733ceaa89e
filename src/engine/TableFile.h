// TTableFile: what the table layer needs from an open database file: the file
// lock, positioned reads and writes, the file's coding flags and the coding of
// stored values. The database file I/O provides it; tests use doubles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/SlotCoding.h"
#include "framework/MemoryStream.h"

namespace engine {

using framework::TMemoryStream;

class TTableFile {
 public:
  virtual ~TTableFile() = default;

  // The inter-process file lock; Lock raises the lock error when it cannot be
  // taken within the session's retry settings.
  virtual void Lock() = 0;
  virtual void Unlock() = 0;

  virtual int64_t FileSize() = 0;
  // Reads exactly size bytes at position or raises the stream read error.
  virtual void ReadAt(int64_t position, void* buffer, int32_t size) = 0;
  virtual void WriteAt(int64_t position, const void* buffer, int32_t size) = 0;
  // Writes the operating system's buffers of the file to disk.
  virtual void Flush() = 0;

  virtual bool Encrypted() = 0;
  virtual bool BlobsCompressed() = 0;
  virtual bool VerifyAfterWrite() = 0;

  // Table number of the table called name (ASCII case ignored), -1 if none;
  // and the file offset of a table's header.
  virtual int32_t FindTable(const std::string& name) = 0;
  virtual int32_t TableHeaderOffset(int32_t tableIdx) = 0;
  // Reads the table directory from the file again (under the lock), so that
  // tables created or deleted by another writer are seen; and its table count.
  virtual void ReloadDirectory() = 0;
  // ReloadDirectory, and where the size bytes at position lie close behind the
  // directory (the first table's header lies right behind it) also reads them
  // into buffer in the same read and returns true.
  virtual bool ReloadDirectoryAndRead(int64_t position, void* buffer, int32_t size);
  virtual int32_t TableCount() = 0;

  // One non-blob slot of size bytes: enciphered or deciphered when encrypt,
  // else copied (arguments in the order of the database file object's).
  virtual void EncodeField(const void* source, void* dest, bool encrypt, int32_t size) = 0;
  virtual void DecodeField(const void* source, void* dest, bool encrypt, int32_t size) = 0;
  // count slots, each as DecodeField would decode it.
  virtual void DecodeFields(const TSlotCoding* slots, int32_t count);
  // count slots, each as EncodeField would encode it.
  virtual void EncodeFields(const TSlotCoding* slots, int32_t count);
  // A whole blob: compression then encryption, and the reverse.
  virtual void EncodeData(TMemoryStream& source, TMemoryStream& dest, bool encrypt,
                          bool compress) = 0;
  virtual void DecodeData(TMemoryStream& source, TMemoryStream& dest, bool encrypt,
                          bool compress) = 0;
};

class TTinyDBFileIO;

// TTableFile over an open database file object (not owned).
class TDBFileTableFile : public TTableFile {
 public:
  explicit TDBFileTableFile(TTinyDBFileIO& fileIO) : fileIO_(fileIO) {}
  TTinyDBFileIO& FileIO() const { return fileIO_; }

  void Lock() override;
  void Unlock() override;
  int64_t FileSize() override;
  void ReadAt(int64_t position, void* buffer, int32_t size) override;
  void WriteAt(int64_t position, const void* buffer, int32_t size) override;
  void Flush() override;
  bool Encrypted() override;
  bool BlobsCompressed() override;
  bool VerifyAfterWrite() override;
  int32_t FindTable(const std::string& name) override;
  int32_t TableHeaderOffset(int32_t tableIdx) override;
  void ReloadDirectory() override;
  bool ReloadDirectoryAndRead(int64_t position, void* buffer, int32_t size) override;
  int32_t TableCount() override;
  void EncodeField(const void* source, void* dest, bool encrypt, int32_t size) override;
  void DecodeField(const void* source, void* dest, bool encrypt, int32_t size) override;
  void DecodeFields(const TSlotCoding* slots, int32_t count) override;
  void EncodeFields(const TSlotCoding* slots, int32_t count) override;
  void EncodeData(TMemoryStream& source, TMemoryStream& dest, bool encrypt, bool compress) override;
  void DecodeData(TMemoryStream& source, TMemoryStream& dest, bool encrypt, bool compress) override;

 private:
  TTinyDBFileIO& fileIO_;
  std::vector<uint8_t> span_;  // ReloadDirectoryAndRead's bytes
};

// Holds the file lock for a scope; released in every case.
class TFileLockGuard {
 public:
  explicit TFileLockGuard(TTableFile& file) : file_(file) { file_.Lock(); }
  ~TFileLockGuard() {
    try {
      file_.Unlock();
    } catch (...) {
      // The lock ends with the handle at the latest; the operation's own
      // outcome is what the caller needs to see.
    }
  }
  TFileLockGuard(const TFileLockGuard&) = delete;
  TFileLockGuard& operator=(const TFileLockGuard&) = delete;

 private:
  TTableFile& file_;
};

}  // namespace engine
