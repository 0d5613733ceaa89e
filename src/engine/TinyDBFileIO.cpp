// TTinyDBFileStream and TTinyDBFileIO: opening, locking, structure reads and
// writes, record and index tables, field reads and the coding operations.
#include "engine/TinyDBFileIO.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "base/Text.h"
#include "engine/DatabaseError.h"
#include "engine/EngineMessages.h"
#include "engine/EntryChain.h"
#include "kit/HashBase.h"
#include "kit/Hash_CheckSum.h"
#include "kit/Hash_SHA.h"

namespace engine {
namespace {

// Opens a database file or a registered memory stream, checks its signature and version, and loads
// the options and table directory that later calls rely on. Tables are found through the in-memory
// directory, whose offsets lead to headers, and these lead to the record and index chains and to
// stored values. Values pass through the compression and encryption managers, with codingLock_
// held for each coding call. Between processes, a one-byte range lock guards disk files; the
// caller takes it and re-reads the directory before changing anything. An encrypted database also
// needs CheckPassword after Open, since that sets the key.
constexpr int64_t kLockOffset = 1;
constexpr int64_t kLockLength = 1;

// Registry of memory databases by name. The streams are not owned, and the mutex guards the map,
// not the streams.
struct MemoryDatabases {
  std::mutex mutex;
  std::map<std::string, TStream*> byName;
};

// Built on first use; the language makes this initialisation happen once, even with several
// threads.
MemoryDatabases& MemDbs() {
  static MemoryDatabases dbs;
  return dbs;
}

// The name is a colon and the stream's address in upper-case hex, so it holds only while the
// stream stays where it is. Digits come out lowest first and are put in front: address 0x1A2F
// gives ":1A2F".
std::string MemoryName(const TStream& stream) {
  static const char kHex[] = "0123456789ABCDEF";
  auto v = reinterpret_cast<uintptr_t>(&stream);
  std::string digits;
  do {
    digits.insert(digits.begin(), kHex[v & 0xF]);
    v >>= 4;
  } while (v != 0);
  return ":" + digits;
}

// Needs at least one digit behind the colon: ":" and ":XYZ" fail, ":0a" passes.
bool IsMemoryName(std::string_view name) {
  if (name.size() < 2 || name[0] != ':') return false;
  return std::all_of(name.begin() + 1, name.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
}

}  // namespace

// Hex digits compare without regard to case and leading zeros.
TStream* FindMemoryDatabase(std::string_view name) {
  if (!IsMemoryName(name)) return nullptr;
  std::string digits(name.substr(1));
  std::transform(digits.begin(), digits.end(), digits.begin(),
                 [](char c) { return c >= 'a' && c <= 'f' ? static_cast<char>(c - 32) : c; });
  // Brings the digits into the form MemoryName writes: ":00ab" is looked up as ":AB", and all
  // zeros shrink to a single 0.
  const auto first = digits.find_first_not_of('0');
  digits = first == std::string::npos ? "0" : digits.substr(first);
  MemoryDatabases& dbs = MemDbs();
  std::lock_guard<std::mutex> guard(dbs.mutex);
  auto it = dbs.byName.find(":" + digits);
  return it == dbs.byName.end() ? nullptr : it->second;
}

// Cleared before the write, so that a write that fails halfway also counts as not flushed.
int64_t TTinyDBFileStream::Write(const void* buffer, int64_t count) {
  flushed_ = false;
  return TFileStream::Write(buffer, count);
}

void TTinyDBFileStream::Flush() {
  try {
    Handle().Sync();
  } catch (const platform::EOSError& e) {
    throw EStreamError(e.what());
  }
  // Reached only when Sync succeeded; after an error the stream still counts as not flushed.
  flushed_ = true;
}

TFieldItem NewFieldItem(std::string_view fieldName, int32_t fieldType, int32_t fieldSize,
                        uint8_t dataProcessMode) {
  return TFieldItem{format::CutName(fieldName), fieldType, fieldSize, dataProcessMode};
}

// Registering a stream again replaces its own entry and gives the same name. The map keeps a plain
// pointer, so the stream must be unregistered before it is destroyed.
std::string RegisterMemoryDatabase(TStream& stream) {
  std::string name = MemoryName(stream);
  MemoryDatabases& dbs = MemDbs();
  std::lock_guard<std::mutex> guard(dbs.mutex);
  dbs.byName[name] = &stream;
  return name;
}

void UnregisterMemoryDatabase(TStream& stream) {
  MemoryDatabases& dbs = MemDbs();
  std::lock_guard<std::mutex> guard(dbs.mutex);
  dbs.byName.erase(MemoryName(stream));
}

// database may be null; the medium and sharing then come from Open, and Lock uses its own retry
// settings.
TTinyDBFileIO::TTinyDBFileIO(TTinyDatabaseLink* database, platform::FileSystem& fs)
    : database_(database), fs_(fs), compressMgr_(this), encryptMgr_(this) {
  if (database_ != nullptr) {
    mediumType_ = database_->MediumType();
    exclusive_ = database_->Exclusive();
  }
}

TTinyDBFileIO::~TTinyDBFileIO() {
  Close();
}

// Null for a memory database and for a closed file, which is how Flush, Lock and Unlock come to do
// nothing for them.
TTinyDBFileStream* TTinyDBFileIO::DiskStream() const {
  return mediumType_ == mtDisk ? ownedStream_.get() : nullptr;
}

bool TTinyDBFileIO::Flushed() const {
  const TTinyDBFileStream* s = DiskStream();
  return s == nullptr || s->Flushed();
}

void TTinyDBFileIO::Flush() {
  if (TTinyDBFileStream* s = DiskStream()) s->Flush();
}

// Reads signature and version in one go and raises a database error unless both are acceptable.
// Versions compare as text, character by character, so their order is right only while they share
// one digit layout, as "2.00" and "2.01" do.
void TTinyDBFileIO::CheckSignature(TStream& stream, const std::string& fileName) {
  uint8_t sig[format::kSignatureSize] = {};
  stream.SetPosition(format::kSignatureOffset);
  if (stream.Read(sig, format::kSignatureSize) != format::kSignatureSize ||
      format::DecodeZeroText(sig, format::kSignatureTextSize) != format::kSignature)
    DatabaseErrorFmt(msg::kInvalidFile, fileName);
  const std::string version =
      format::DecodeZeroText(sig + format::kVersionOffset, format::kVersionSize);
  if (version == "1.00") DatabaseError(msg::kVersion100);
  if (version > std::string(format::kVersion)) DatabaseError(msg::kVersionTooHigh);
}

// Does nothing when a database is already open, even under another name. Any failure on the way
// closes what was opened and passes the error on, so the object is left either fully open or
// closed.
void TTinyDBFileIO::Open(const std::string& fileName, TTinyDBMediumType mediumType, bool exclusive,
                         bool readOnly) {
  if (IsOpen()) return;
  mediumType_ = mediumType;
  exclusive_ = exclusive;
  readOnly_ = readOnly;
  fileIsReadOnly_ = false;
  try {
    if (mediumType == mtDisk) {
      if (!fs_.FileExists(fileName)) DatabaseErrorFmt(msg::kCannotOpen, fileName);
      {
        // A handle of its own, closed at the end of this block; left open, it would stand in the
        // way of the exclusive open below.
        TFileStream check(fs_, fileName, fmOpenRead | fmShareDenyNone);
        CheckSignature(check, fileName);
      }
      fileIsReadOnly_ = fs_.IsReadOnly(fileName);
      // A file marked read-only is opened for reading even when the caller asked for writing,
      // instead of failing.
      const uint16_t access = (fileIsReadOnly_ || readOnly) ? fmOpenRead : fmOpenReadWrite;
      const uint16_t share = exclusive ? fmShareExclusive : fmShareDenyNone;
      ownedStream_ = std::make_unique<TTinyDBFileStream>(fs_, fileName, access | share);
      stream_ = ownedStream_.get();
    } else {
      if (!IsMemoryName(fileName)) DatabaseErrorFmt(msg::kInvalidDbName, fileName);
      TStream* memory = FindMemoryDatabase(fileName);
      if (memory == nullptr) DatabaseErrorFmt(msg::kInvalidDbName, fileName);
      CheckSignature(*memory, fileName);
      stream_ = memory;
    }
    // Set before the first structure read, because ReadStructure names the file in its error.
    databaseName_ = fileName;
    ReadDBOptions();
    if (dbOptions_.CompressBlobs) compressMgr_.SelectAlgo(dbOptions_.CompressAlgoName);
    if (dbOptions_.Encrypt) {
      encryptMgr_.SelectAlgo(dbOptions_.EncryptAlgoName);
      encryptMgr_.SetMode(dbOptions_.CryptMode);
    }
    ReadTableTab();
  } catch (...) {
    Close();
    throw;
  }
}

// Destroys a disk stream, which this object owns, but only lets go of a memory stream. Calling it
// again has no effect.
void TTinyDBFileIO::Close() {
  ownedStream_.reset();
  stream_ = nullptr;
}

// Without encryption any password is accepted. A wrong one returns before InitKey, so the key in
// use stays as it was.
bool TTinyDBFileIO::CheckPassword(std::string_view password) {
  if (!IsOpen()) return false;
  if (!dbOptions_.Encrypt) return true;
  if (PasswordCheckText(password) != dbOptions_.PasswordCheckText) return false;
  encryptMgr_.InitKey(password);
  return true;
}

// Tries until the range is taken or the retries run out; a retry count of 0 means trying without
// end. With the defaults of 20 and 100, the 21st failure raises the timeout, after 20 waits of
// 100. Memory databases and closed files return at once without a lock.
void TTinyDBFileIO::Lock() {
  TTinyDBFileStream* s = DiskStream();
  if (!IsOpen() || s == nullptr) return;
  const int32_t retries = database_ != nullptr ? database_->LockRetryCount() : 20;
  const int32_t wait = database_ != nullptr ? database_->LockWaitTime() : 100;
  int64_t failures = 0;
  for (;;) {
    bool taken = false;
    try {
      taken = s->Handle().TryLockRange(kLockOffset, kLockLength);
    } catch (const platform::EOSError& e) {
      throw EStreamError(e.what());
    }
    if (taken) return;
    ++failures;
    if (retries != 0 && failures > retries) DatabaseError(msg::kLockTimeout);
    // A negative wait becomes 0; cast as it is, it would turn into a huge unsigned one.
    fs_.Sleep(static_cast<uint32_t>(std::max(wait, 0)));
  }
}

void TTinyDBFileIO::Unlock() {
  if (TTinyDBFileStream* s = DiskStream()) {
    try {
      s->Handle().UnlockRange(kLockOffset, kLockLength);
    } catch (const platform::EOSError& e) {
      throw EStreamError(e.what());
    }
  }
}

void TTinyDBFileIO::ReadBuffer(int64_t position, void* buffer, int64_t size) {
  if (!IsOpen()) throw EStreamError("Stream read error");
  stream_->SetPosition(position);
  stream_->ReadBuffer(buffer, size);
}

void TTinyDBFileIO::WriteAt(int64_t position, const void* buffer, int64_t size) {
  if (!IsOpen()) throw EStreamError("Stream write error");
  // Tested before the stream is touched, so a write refused for size changes nothing. CreateTable
  // and CreateIndex store file offsets as 32-bit numbers, which this limit bears on.
  if (position + size > format::kMaxFileSize) throw EStreamError("Stream write error");
  stream_->SetPosition(position);
  stream_->WriteBuffer(buffer, size);
}

void TTinyDBFileIO::WriteBuffer(int64_t position, const void* buffer, int64_t size) {
  WriteAt(position, buffer, size);
}

int64_t TTinyDBFileIO::FileSize() const {
  return IsOpen() ? stream_->Size() : 0;
}

// Reads size bytes that must lie wholly inside the file: 100 bytes at offset 950 of a 1000-byte
// file are refused, at 900 they pass. A closed file skips the test and gets the stream error from
// ReadBuffer.
void TTinyDBFileIO::ReadStructure(int64_t position, void* buffer, int64_t size,
                                  const std::string& what) {
  // A file cut short or pointing past its end: the caller learns which file
  // and which structure, as a database error. Errors of the system while
  // reading stay stream errors.
  if (IsOpen() && (position < 0 || position + size > FileSize()))
    DatabaseError(FormatMessage(FormatMessage(msg::kFileDamaged, databaseName_), what) + " (" +
                  std::to_string(size) + " bytes at offset " + std::to_string(position) + ")");
  ReadBuffer(position, buffer, size);
}

void TTinyDBFileIO::ReadDBOptions() {
  uint8_t raw[format::kDBOptionsSize];
  ReadStructure(format::kDBOptionsOffset, raw, sizeof raw, "数据库选项");
  dbOptions_ = format::TDBOptions::DecodeFrom(raw);
}

// A failed read raises before TakeTableTab, so the directory in memory stays as it was.
void TTinyDBFileIO::ReadTableTab() {
  uint8_t raw[format::kTableTabSize];
  ReadStructure(format::kTableTabOffset, raw, sizeof raw, "表目录");
  TakeTableTab(raw);
}

// raw must hold kTableTabSize bytes. TDBFileTableFile also calls this with a directory it has read
// together with other data.
void TTinyDBFileIO::TakeTableTab(const uint8_t* raw) {
  format::TTableTab tab = format::TTableTab::DecodeFrom(raw);
  // A count outside 0..256 cannot come from a sound file; keep the lookups
  // inside the directory.
  tab.TableCount = std::clamp(tab.TableCount, 0, format::kMaxTables);
  tableTab_ = tab;
}

// Writes the whole directory, not one entry. It must have been re-read under the file lock
// beforehand, or entries added by another writer would be overwritten.
void TTinyDBFileIO::WriteTableTab() {
  uint8_t raw[format::kTableTabSize];
  tableTab_.EncodeTo(raw);
  WriteAt(format::kTableTabOffset, raw, sizeof raw);
}

void TTinyDBFileIO::ReadTableHeader(int32_t tableIdx, format::TTableHeader& header) {
  if (tableIdx < 0 || tableIdx >= format::kMaxTables) throw EStreamError("Stream read error");
  uint8_t raw[format::kTableHeaderSize];
  ReadStructure(tableTab_.TableHeaderOffset[tableIdx], raw, sizeof raw,
                "表头 " + std::to_string(tableIdx));
  header = format::TTableHeader::DecodeFrom(raw);
}

void TTinyDBFileIO::WriteTableHeader(int32_t tableIdx, const format::TTableHeader& header) {
  if (tableIdx < 0 || tableIdx >= format::kMaxTables) throw EStreamError("Stream write error");
  uint8_t raw[format::kTableHeaderSize];
  header.EncodeTo(raw);
  WriteAt(tableTab_.TableHeaderOffset[tableIdx], raw, sizeof raw);
}

// Lookups by name read only the name field of each table header.
// A directory entry whose header is not in the file (a table creation cut
// short by an older writer) has no name; it matches no lookup.
std::string TTinyDBFileIO::ReadTableName(int32_t tableIdx) {
  if (tableIdx < 0 || tableIdx >= format::kMaxTables) throw EStreamError("Stream read error");
  const int64_t at = tableTab_.TableHeaderOffset[static_cast<size_t>(tableIdx)];
  // The same test as in DropDanglingTables, so the entries without a name here are the ones
  // dropped there.
  if (at < format::kHeadSize || at + format::kTableHeaderSize > FileSize()) return {};
  uint8_t raw[format::kNameSize];
  ReadStructure(at, raw, sizeof raw, "表头 " + std::to_string(tableIdx));
  return format::DecodeName(raw);
}

void TTinyDBFileIO::GetTableNames(std::vector<std::string>& list) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < tableTab_.TableCount; ++i)
    if (std::string name = ReadTableName(i); !name.empty()) names.push_back(std::move(name));
  // Replaced only once every name was read; an error on the way leaves the caller's list
  // untouched.
  list = std::move(names);
}

// Reads names from the file one by one and returns the first match, but goes by the directory in
// memory. A table another writer has just added is found only after ReadTableTab.
int32_t TTinyDBFileIO::GetTableIdxByName(std::string_view name) {
  for (int32_t i = 0; i < tableTab_.TableCount; ++i)
    if (format::SameStoredName(ReadTableName(i), name)) return i;
  return -1;
}

bool TTinyDBFileIO::TableExists(std::string_view name) {
  ReadTableTab();
  return GetTableIdxByName(name) != -1;
}

int32_t TTinyDBFileIO::GetFieldIdxByName(const format::TTableHeader& header,
                                         std::string_view name) {
  for (int32_t i = 0; i < header.FieldCount; ++i)
    if (format::SameStoredName(header.FieldTab[i].FieldName, name)) return i;
  return -1;
}

namespace {

// Checks that n entries in blocks of blockSize bytes can be in a file of
// fileSize bytes, so a damaged record total cannot ask for a huge allocation.
void CheckTableFits(int32_t n, int32_t blockSize, int64_t fileSize) {
  if (n < 0) throw EStreamError("Stream read error");
  // Rounds up to whole blocks: no entries need 0 blocks, a full block 1, and one entry more 2. The
  // 64-bit sum keeps a total near the 32-bit limit from overflowing.
  const int64_t blocks = (int64_t{n} + format::kEntriesPerBlock - 1) / format::kEntriesPerBlock;
  if (blocks * blockSize > fileSize) throw EStreamError("Stream read error");
}

// Reads a chain of n entries of entrySize bytes that starts at position: each
// block holds the offset of the next block, then up to kEntriesPerBlock entries.
// items and blockOffsets are replaced only when the whole chain was read.
template <typename Items, typename Decode>
void ReadEntryChain(TTinyDBFileIO& io, int32_t n, int64_t position, int32_t blockSize,
                    int32_t entrySize, Decode decode, Items& items, TIntegerAry& blockOffsets) {
  // Has to come before the allocation sized by n, which is a number taken from the file.
  CheckTableFits(n, blockSize, io.FileSize());
  Items out(static_cast<size_t>(n));
  TIntegerAry offsets;
  offsets.reserve(
      static_cast<size_t>((n + format::kEntriesPerBlock - 1) / format::kEntriesPerBlock));
  // Entries placed so far, and so the index in out where the current block's first entry goes.
  int32_t done = 0;
  WalkEntryChain([&io](int64_t at, void* buffer, int32_t size) { io.ReadBuffer(at, buffer, size); },
                 io.FileSize(), position, n, entrySize,
                 entrySize == format::kRecordTabEntrySize ? "record-table" : "index-table",
                 [&](const TChainBlock& b) {
                   offsets.push_back(static_cast<int32_t>(b.Offset));
                   for (int32_t k = 0; k < b.Count; ++k)
                     out[static_cast<size_t>(done + k)] = decode(b.Entries + k * entrySize);
                   done += b.Count;
                 });
  items = std::move(out);
  blockOffsets = std::move(offsets);
}

}  // namespace

void TTinyDBFileIO::ReadRecordTab(const format::TTableHeader& header,
                                  format::TRecordTabItems& items, TIntegerAry& blockOffsets) {
  ReadEntryChain(*this, header.RecordTotal, header.RecTabOffset, format::kRecordTabBlockSize,
                 format::kRecordTabEntrySize, format::DecodeRecordTabItem, items, blockOffsets);
}

void TTinyDBFileIO::ReadIndexTab(const format::TTableHeader& header, int32_t indexIdx,
                                 TIntegerAry& blockOffsets, format::TIndexTabItems& items) {
  if (indexIdx < 0 || indexIdx >= header.IndexCount) throw EStreamError("Stream read error");
  // An index chain is read with as many entries as the record table has, so RecordTotal serves as
  // the length of both.
  ReadEntryChain(*this, header.RecordTotal,
                 header.IndexHeader[static_cast<size_t>(indexIdx)].IndexOffset,
                 format::kIndexTabBlockSize, format::kIndexTabEntrySize, format::DecodeIndexTabItem,
                 items, blockOffsets);
}

// Sets the flag byte in the record's table entry. The entry is read first and written back whole,
// so its other bytes keep their values; the record's data and the header's total are not touched.
void TTinyDBFileIO::MarkRecordDeleted(int64_t entryPosition) {
  uint8_t entry[format::kRecordTabEntrySize];
  ReadBuffer(entryPosition, entry, sizeof entry);
  entry[4] = 1;
  WriteAt(entryPosition, entry, sizeof entry);
}

// Goes from the record's table entry to its data and from there to the field's slot. The deleted
// flag is not looked at, so a deleted record's field is read like any other.
void TTinyDBFileIO::ReadFieldData(TMemoryStream& dest, int64_t entryPosition, int32_t fieldOffset,
                                  int32_t slotSize, bool isBlob, bool encrypted, bool compressed) {
  uint8_t entry[format::kRecordTabEntrySize];
  ReadBuffer(entryPosition, entry, sizeof entry);
  const int64_t dataOffset = format::DecodeRecordTabItem(entry).DataOffset;
  ReadStoredField(dest, dataOffset + fieldOffset, slotSize, isBlob, encrypted, compressed);
}

// For a blob, position holds a blob header that says where the content lies and how long it is;
// for other fields the slot itself is the value. The raw bytes are gathered in temp and decoded
// into dest.
void TTinyDBFileIO::ReadStoredField(TMemoryStream& dest, int64_t position, int32_t slotSize,
                                    bool isBlob, bool encrypted, bool compressed) {
  TMemoryStream temp;
  if (isBlob) {
    uint8_t raw[format::kBlobHeaderSize];
    ReadBuffer(position, raw, sizeof raw);
    const format::TBlobHeader blob = format::TBlobHeader::DecodeFrom(raw);
    // The length comes from the file: refuse one that reaches past its end
    // before allocating for it.
    if (blob.DataSize < 0 || int64_t{blob.DataOffset} + blob.DataSize > FileSize())
      throw EStreamError("Stream read error");
    temp.SetSize(blob.DataSize);
    ReadBuffer(blob.DataOffset, temp.Memory(), blob.DataSize);
  } else {
    // The same bound as for blobs, again tested before the size is used to allocate.
    if (slotSize < 0 || position + slotSize > FileSize()) throw EStreamError("Stream read error");
    temp.SetSize(slotSize);
    ReadBuffer(position, temp.Memory(), slotSize);
  }
  temp.SetPosition(0);
  DecodeData(temp, dest, encrypted, compressed);
}

namespace {

// Starts a coding pass: rewinds source and empties dest (unless they are one
// stream). With no stage to run it copies source to dest and returns false.
bool BeginCoding(TMemoryStream& source, TMemoryStream& dest, bool anyStage) {
  source.SetPosition(0);
  if (&source != &dest) dest.Clear();
  if (!anyStage) {
    // When source and dest are one stream, the result is already in place and only the rewind is
    // left to do.
    if (&source != &dest) source.SaveToStream(dest);
    return false;
  }
  return true;
}

// Runs the second of the two coding stages into dest. Its input is what the
// first stage left in dest when it ran (or source itself when source is dest),
// else source.
template <typename Stage>
void RunSecondStage(TMemoryStream& source, TMemoryStream& dest, bool firstRan, Stage stage) {
  TMemoryStream temp;
  TMemoryStream* input = &source;
  // With both stages and separate streams, dest holds the first stage's output: it moves to temp,
  // dest is emptied, and the second stage fills it again. If only the second stage runs, it reads
  // source directly and no copy is made.
  if (firstRan || &source == &dest) {
    temp.LoadFromStream(dest);
    dest.Clear();
    input = &temp;
  }
  input->SetPosition(0);
  stage(*input, dest, input->Size());
}

}  // namespace

// Compresses first, then enciphers, because enciphered bytes hardly compress. source and dest may
// be the same stream.
void TTinyDBFileIO::EncodeData(TMemoryStream& source, TMemoryStream& dest, bool encrypt,
                               bool compress) {
  // The mutex is not recursive, so code that already holds codingLock_ must not call any of the
  // coding methods.
  std::lock_guard<std::mutex> guard(codingLock_);
  if (!BeginCoding(source, dest, encrypt || compress)) return;
  if (compress) compressMgr_.EncodeStream(source, dest, source.Size());
  if (encrypt) {
    RunSecondStage(source, dest, compress, [&](TStream& in, TStream& out, int64_t n) {
      encryptMgr_.EncodeStream(in, out, n);
    });
  }
}

// Undoes EncodeData in reverse order: deciphers into dest, then unpacks from a copy of that back
// into dest. If the data is only compressed, it is unpacked straight from source.
void TTinyDBFileIO::DecodeData(TMemoryStream& source, TMemoryStream& dest, bool encrypt,
                               bool compress) {
  std::lock_guard<std::mutex> guard(codingLock_);
  if (!BeginCoding(source, dest, encrypt || compress)) return;
  if (encrypt) {
    if (&source == &dest) {
      encryptMgr_.DecodeStream(source, source, source.Size());
    } else {
      encryptMgr_.DecodeStream(source, dest, source.Size());
    }
  }
  if (compress) {
    RunSecondStage(source, dest, encrypt, [&](TStream& in, TStream& out, int64_t n) {
      compressMgr_.DecodeStream(in, out, n);
    });
  }
  // Leaves the decoded value ready to be read from its start.
  dest.SetPosition(0);
}

// Without encryption this is a plain copy, and memmove allows the two areas to overlap. The same
// address or a size of 0 or less leaves dest alone.
void TTinyDBFileIO::EncodeField(const void* source, void* dest, bool encrypt, int32_t size) {
  std::lock_guard<std::mutex> guard(codingLock_);
  if (encrypt)
    encryptMgr_.EncodeBuffer(source, dest, size);
  else if (source != dest && size > 0)
    std::memmove(dest, source, static_cast<size_t>(size));
}

// The counterpart of EncodeField: size and the encrypt flag must be those the slot was written
// with.
void TTinyDBFileIO::DecodeField(const void* source, void* dest, bool encrypt, int32_t size) {
  std::lock_guard<std::mutex> guard(codingLock_);
  if (encrypt)
    encryptMgr_.DecodeBuffer(source, dest, size);
  else if (source != dest && size > 0)
    std::memmove(dest, source, static_cast<size_t>(size));
}

bool IsValidName(std::string_view text) {
  if (text.empty()) return false;
  // Refuses control characters. The cast matters where char is signed: bytes from 128 up, as in
  // UTF-8 names, would otherwise be negative, fall below 32 and be refused.
  return std::none_of(text.begin(), text.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 32; });
}

// CreateDatabase and CheckPassword both take their text from here, so a change to the hash would
// shut out the passwords of existing files.
std::string PasswordCheckText(std::string_view password) {
  return kit::THash::HashText(kit::THash_SHA::Class(), nullptr, password);
}

}  // namespace engine
