// The table layer's file access over a database file object.
#include "engine/TableFile.h"

#include <cstring>

#include "engine/DatabaseError.h"
#include "engine/EngineMessages.h"
#include "engine/TinyDBFileIO.h"

namespace engine {

// Carries the table layer's file access over to a database file object: the derived class hands
// locking, positioned reads and writes, coding flags and value coding to fileIO_. The base class
// supplies plain fallbacks, which code a batch of slots one at a time and reload the directory
// without the extra read. Table numbers index the directory that the file object holds in memory,
// so a number found by name holds good only until the directory changes. The working order is
// therefore lock, reload, then look up names and offsets.
void TTableFile::DecodeFields(const TSlotCoding* slots, int32_t count) {
  for (int32_t k = 0; k < count; ++k)
    DecodeField(slots[k].Source, slots[k].Dest, slots[k].Encrypted, slots[k].Size);
}

void TTableFile::EncodeFields(const TSlotCoding* slots, int32_t count) {
  for (int32_t k = 0; k < count; ++k)
    EncodeField(slots[k].Source, slots[k].Dest, slots[k].Encrypted, slots[k].Size);
}

// False tells the caller that buffer was not filled and that it must read the bytes itself; the
// directory has been reloaded all the same.
bool TTableFile::ReloadDirectoryAndRead(int64_t, void*, int32_t) {
  ReloadDirectory();
  return false;
}

void TDBFileTableFile::Lock() {
  fileIO_.Lock();
}
void TDBFileTableFile::Unlock() {
  fileIO_.Unlock();
}
int64_t TDBFileTableFile::FileSize() {
  return fileIO_.FileSize();
}

void TDBFileTableFile::ReadAt(int64_t position, void* buffer, int32_t size) {
  fileIO_.ReadBuffer(position, buffer, size);
}

void TDBFileTableFile::WriteAt(int64_t position, const void* buffer, int32_t size) {
  fileIO_.WriteBuffer(position, buffer, size);
}

void TDBFileTableFile::Flush() {
  fileIO_.Flush();
}
bool TDBFileTableFile::Encrypted() {
  return fileIO_.Encrypted();
}
bool TDBFileTableFile::BlobsCompressed() {
  return fileIO_.CompressBlobs();
}
bool TDBFileTableFile::VerifyAfterWrite() {
  return fileIO_.VerifyAfterWrite();
}

int32_t TDBFileTableFile::FindTable(const std::string& name) {
  return fileIO_.GetTableIdxByName(name);
}

int32_t TDBFileTableFile::TableHeaderOffset(int32_t tableIdx) {
  const format::TTableTab& tab = fileIO_.TableTab();
  // The second upper bound keeps the index inside the fixed array whatever the count says. With
  // TableCount 3, numbers 0 to 2 pass and 3 is refused.
  if (tableIdx < 0 || tableIdx >= tab.TableCount || tableIdx >= format::kMaxTables)
    DatabaseError(msg::kBadTableNumber);
  return tab.TableHeaderOffset[static_cast<size_t>(tableIdx)];
}

void TDBFileTableFile::ReloadDirectory() {
  fileIO_.ReadTableTab();
}

bool TDBFileTableFile::ReloadDirectoryAndRead(int64_t position, void* buffer, int32_t size) {
  // Up to this many bytes between the two are read along rather than paying
  // for a second read.
  constexpr int64_t kMaxGap = 4096;
  // 0 when the wanted bytes start right behind the directory, negative when they start before its
  // end.
  const int64_t gap = position - (format::kTableTabOffset + format::kTableTabSize);
  if (gap < 0 || gap > kMaxGap || size <= 0)
    return TTableFile::ReloadDirectoryAndRead(position, buffer, size);
  span_.resize(static_cast<size_t>(format::kTableTabSize + gap + size));
  try {
    fileIO_.ReadBuffer(format::kTableTabOffset, span_.data(), static_cast<int64_t>(span_.size()));
  } catch (const EStreamError&) {
    // A file cut short: the directory alone, with the error that names it.
    return TTableFile::ReloadDirectoryAndRead(position, buffer, size);
  }
  // Reached only when the whole read succeeded, so directory and buffer come from the same read.
  // In span_, the byte at position lies kTableTabSize + gap from the start.
  fileIO_.TakeTableTab(span_.data());
  std::memcpy(buffer, span_.data() + format::kTableTabSize + gap, static_cast<size_t>(size));
  return true;
}

int32_t TDBFileTableFile::TableCount() {
  return fileIO_.TableTab().TableCount;
}

void TDBFileTableFile::EncodeField(const void* source, void* dest, bool encrypt, int32_t size) {
  fileIO_.EncodeField(source, dest, encrypt, size);
}

void TDBFileTableFile::DecodeField(const void* source, void* dest, bool encrypt, int32_t size) {
  fileIO_.DecodeField(source, dest, encrypt, size);
}

void TDBFileTableFile::DecodeFields(const TSlotCoding* slots, int32_t count) {
  fileIO_.DecodeFields(slots, count);
}

void TDBFileTableFile::EncodeFields(const TSlotCoding* slots, int32_t count) {
  fileIO_.EncodeFields(slots, count);
}

void TDBFileTableFile::EncodeData(TMemoryStream& source, TMemoryStream& dest, bool encrypt,
                                  bool compress) {
  fileIO_.EncodeData(source, dest, encrypt, compress);
}

void TDBFileTableFile::DecodeData(TMemoryStream& source, TMemoryStream& dest, bool encrypt,
                                  bool compress) {
  fileIO_.DecodeData(source, dest, encrypt, compress);
}

}  // namespace engine
