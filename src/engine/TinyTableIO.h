// TTinyTableIO: the in-memory state of one table of an open database file (its
// definitions, the place of every stored record and one key-ordered list per
// index), with loading, index searches, record reads and record writes that keep
// the file's record table and index chains in step. Used from one thread; every
// load, read and write of records holds the inter-process file lock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/BlobStreams.h"
#include "engine/FieldBuffers.h"
#include "engine/IndexList.h"
#include "engine/RecordPlaces.h"
#include "engine/TableFile.h"
#include "engine/TinyDBFormat.h"
#include "engine/TinyDefs.h"

namespace engine {

class TTinyDBFileIO;

// Search outcomes shared by SearchIndexExact and SearchIndexBound.
inline constexpr int32_t kSearchEmpty = -2;   // the list is empty
inline constexpr int32_t kSearchBefore = -1;  // no match; key sorts before the result
inline constexpr int32_t kSearchFound = 0;    // a match at the result
inline constexpr int32_t kSearchAfter = 1;    // no match; key sorts after the result

class TTinyTableIO : public TBlobFetcher {
 public:
  // indexIdx -1 stands for the physical list, whose position is then -1.
  using TOnAppend = std::function<void(int32_t indexIdx, int32_t pos, const TRecordRef& ref)>;
  using TOnMove = std::function<void(int32_t indexIdx, int32_t oldPos, int32_t newPos)>;

  // file is not owned and must outlive this object.
  explicit TTinyTableIO(TTableFile& file);
  // Works on an open database file object (not owned, must outlive this one).
  explicit TTinyTableIO(TTinyDBFileIO& fileIO);
  ~TTinyTableIO() override = default;

  void SetTableName(const std::string& name) { tableName_ = name; }
  const std::string& TableName() const { return tableName_; }
  int32_t TableIdx() const { return tableIdx_; }
  int32_t RefCount() const { return refCount_; }

  // Loads the table on the first opener ("表“%s”未找到" for an unknown name).
  void Open();
  // Whether the first opener mends what an interrupted writer left (as every
  // write does first); off for a check that must see the file as it is.
  void SetMendOnOpen(bool mend) { mendOnOpen_ = mend; }
  // The last closer clears definitions and lists.
  void Close();

  TTinyFieldDefs& FieldDefs() { return fieldDefs_; }
  TTinyIndexDefs& IndexDefs() { return indexDefs_; }
  const format::TTableHeader& TableHeader() const { return header_; }
  const TRecordPlaces& RecTabItems() const { return recTabItems_; }
  const TIntegerAry& RecTabBlockOffsets() const { return recTabBlockOffsets_; }
  const std::vector<TIntegerAry>& IdxTabBlockOffsets() const { return idxTabBlockOffsets_; }
  const TIntegerAry& FieldOffsets() const { return fieldOffsets_; }
  int32_t RecSize() const { return recSize_; }
  int32_t AutoIncFieldIdx() const { return autoIncFieldIdx_; }

  // Lists by slot: slot 0 is the physical list (live records by record
  // number), slot i + 1 the list of index i. ListOfIndex takes the index
  // number instead (the list in slot indexIdx + 1).
  int32_t IndexListCount() const { return static_cast<int32_t>(indexLists_.size()); }
  const TIndexList& IndexLists(int32_t slot) const { return indexLists_.at(slot); }
  const TIndexList& PhysicalList() const { return indexLists_.at(0); }
  const TIndexList& ListOfIndex(int32_t indexIdx) const { return indexLists_.at(indexIdx + 1); }

  int32_t GetPrimaryIndexIdx() const;
  // Counts every (re)load of the lists: a dataset holding a copy of one knows
  // from a changed count that its copy no longer describes the table.
  uint64_t ListsVersion() const { return listsVersion_; }

  // Sign of key minus stored value of one field type: -1, 0 or 1. Text values
  // are zero-terminated within dataSize bytes and compare by the user's
  // collation; partial limits both to the key's length.
  static int32_t CompareFieldValue(const void* keyData, const void* recData, int32_t fieldType,
                                   int32_t dataSize, bool partialCompare, bool caseInsensitive);

  // Binary search of list (which must be index indexIdx's list) for the key in
  // buffers over the index's first fieldCount fields (0: all). Returns the last
  // probed position, -1 on an empty list; resultState as kSearch*.
  int32_t SearchIndexExact(TFieldBuffers& buffers, const TIndexList& list, bool partialCompare,
                           int32_t fieldCount, int32_t& resultState, int32_t indexIdx);
  // The first (firstMatch) or last matching position, else as SearchIndexExact.
  int32_t SearchIndexBound(TFieldBuffers& buffers, const TIndexList& list, bool partialCompare,
                           int32_t fieldCount, int32_t& resultState, bool firstMatch,
                           int32_t indexIdx);
  // Where a record with the values in buffers goes in index indexIdx's list:
  // after every equal key the search lands on.
  int32_t GetInsertPos(TFieldBuffers& buffers, int32_t indexIdx);

  // Sign of the key in buffers against the stored record ref under index
  // indexIdx's order (negated for a descending index).
  int32_t CompareKeyWithRecord(TFieldBuffers& buffers, const TRecordRef& ref, int32_t indexIdx) {
    return CompareKey(buffers, ref, indexDefs_.Items(indexIdx), false, 0);
  }

  // "无效的唯一字段值“%s”" when a primary or unique index already holds the key.
  void CheckUniqueOnAppend(TFieldBuffers& buffers);
  void CheckUniqueOnModify(TFieldBuffers& buffers, int32_t physPos);

  void AppendRecordData(TFieldBuffers& buffers, bool flushNow, const TOnAppend& onAppend = {});
  void ModifyRecordData(TFieldBuffers& buffers, int32_t physPos, const TOnMove& onMove = {},
                        bool flushNow = false);
  void DeleteRecordData(int32_t physPos, bool flushNow = false);

  // Reads the record at pos of list into buffers' active items; blob items'
  // streams are only told where their blob lies.
  void ReadRecordData(TFieldBuffers& buffers, const TIndexList& list, int32_t pos);
  // Called after each record of ReadRecordsData with its position; false stops.
  using TOnRecord = std::function<bool(int32_t pos)>;
  // Reads the records at firstPos .. firstPos + count - 1 of list into buffers
  // one after the other, each as ReadRecordData reads it, and calls onRecord
  // after each. Records that lie one after another in the file are read in
  // runs (up to kReadRunRecords, kReadRunBytes), each with one hold of the file
  // lock and one read. onRecord must not change the table or buffers' items
  // (their values it may use and change freely).
  void ReadRecordsData(TFieldBuffers& buffers, const TIndexList& list, int32_t firstPos,
                       int32_t count, const TOnRecord& onRecord);
  static constexpr int32_t kReadRunRecords = 64;
  static constexpr int32_t kReadRunBytes = 32768;
  // The decoded value of one field of record number recIndex into dest.
  void ReadFieldValue(TMemoryStream& dest, int32_t recIndex, int32_t fieldIdx);

  // Position of record number recIndex in the physical list, -1 if not there.
  int32_t PhysicalPosOf(int32_t recIndex) const { return FindPhysical(recIndex); }
  int32_t PosToPhysical(const TIndexList& list, int32_t pos) const;
  int32_t IndexPosToPhysical(int32_t indexIdx, int32_t pos) const;
  // Same record in index toIndexIdx's list (-1: the physical list); -1 if absent.
  int32_t ConvertPos(int32_t fromIndexIdx, int32_t pos, int32_t toIndexIdx) const;
  int32_t ConvertPosToList(const TIndexList& list, int32_t pos, const TIndexList& target) const;

  bool FieldIsEncrypted(int32_t fieldIdx);
  bool FieldIsCompressed(int32_t fieldIdx);

  // Under the lock: marks deleted the records whose fixed part is missing or
  // shared, cuts a record total the record table cannot hold, and rewrites
  // every index chain from the live records in key order (deleted records
  // after them), adding missing index-table blocks. Returns one line per
  // change; with dryRun writes nothing. Leaves the table loaded.
  std::vector<std::string> Repair(bool dryRun);

  // Fetches a record's blob for a lazy blob stream (no file lock).
  void FetchBlob(TMemoryStream& dest, int32_t blobPos, bool encrypted, bool compressed) override;

  // Attempts of the verify-after-write loop before a blob write is given up.
  static constexpr int kVerifyAttempts = 4;

 private:
  void Load();
  format::TTableHeader ReadHeader();
  void LoadLists();
  void ClearState();
  // Under the lock: brings the in-memory state up to date when the file's table
  // header shows changes by another writer (or an earlier write failed).
  // With oneRead (appends), a header lying close behind the directory is read
  // in the same read as the directory.
  void Refresh(bool oneRead = false);
  // After a write failed: marks the state stale and takes the file's state
  // again; a failure of that read is dropped, the caller rethrows the first.
  void RefreshAfterFailure();
  // Under the lock, before a write: finishes or undoes what a writer killed in
  // the middle of an operation left behind (noted by LoadLists): a counted
  // record without its fixed part, or two records on one fixed part, is marked
  // deleted; a live record missing from an index chain is linked in at its
  // key's place.
  void Recover();
  // Thrown inside a write when a fact it relies on (a chain neighbour, a
  // deleted flag) no longer matches the file; the write reloads and retries.
  struct TStaleState {};
  // Raises TStaleState unless, in index indexIdx's chain on file, the first
  // live record after prevRec (-1: the chain's head) other than skipRec is
  // expectedNext (-1: none), and prevRec is live. Returns prevRec's link on
  // file (the chain's head when prevRec is -1).
  int32_t CheckChainNeighbours(int32_t indexIdx, int32_t prevRec, int32_t expectedNext,
                               int32_t skipRec);
  // The record's deleted flag as the file holds it now.
  bool DeletedOnFile(int32_t recIndex);
  // Where the record with buffers' key goes in index indexIdx's list, checked
  // against the file's chain; with unique, "无效的唯一字段值“%s”" when a live
  // record other than skipRec holds the key. The list must not hold skipRec.
  int32_t PlaceForWrite(TFieldBuffers& buffers, int32_t indexIdx, int32_t skipRec);
  // The same for a new record, found by the cached keys and checked against
  // the chain and the keys on file of the two records it goes between; link
  // receives the link on file the new place takes over (the predecessor's or
  // the chain's head).
  int32_t PlaceForAppend(TFieldBuffers& buffers, int32_t indexIdx, int32_t& link);
  // Runs plan (which decides from the lists and the file's current keys) until
  // the lists it used match the file, reloading them in between.
  void WithCurrentLists(const std::function<void()>& plan);
  void ComputeLayout();
  int32_t SlotSize(int32_t fieldIdx) const;
  // Reads and decodes one field's slot of the record whose fixed part is at
  // dataOffset into out (SlotSize bytes).
  void ReadSlot(int32_t dataOffset, int32_t fieldIdx, std::vector<uint8_t>& out);
  // Where a read puts the values of a record's fixed part.
  struct TReadPlan {
    std::vector<TSlotCoding> slots;  // Source set per record
    std::vector<int32_t> offsets;    // of each slot in the fixed part
    // Items shorter than their slot get its first bytes from a scratch copy.
    struct TShort {
      void* Dest;
      int32_t Offset;
      int32_t Size;
    };
    std::vector<TShort> shorts;
    std::vector<uint8_t> scratch;
    struct TBlob {
      TOptimBlobStream* Stream;
      int32_t Offset;
      bool Encrypted;
      bool Compressed;
    };
    std::vector<TBlob> blobs;
    // Where a run read copies each decoded slot from the run's bytes.
    struct TCopy {
      void* Dest;
      int32_t Size;
    };
    std::vector<TCopy> copies;
  };
  // Notes in plan where buffers' active items take their values from a
  // record's fixed part, once per read rather than per record.
  void PlanRead(TFieldBuffers& buffers, TReadPlan& plan);
  // Decodes the fixed part of the record at ref, read into fixed, into the
  // items plan was made for.
  void DecodeRecord(TReadPlan& plan, const TRecordRef& ref, const uint8_t* fixed);
  // Delivers a record of a run whose slots were decoded in place in decoded.
  void DeliverRecord(const TReadPlan& plan, const TRecordRef& ref, const uint8_t* decoded);
  // The decoded slot of an index field of a stored record, from the key cache.
  const uint8_t* StoredKeySlot(const TRecordRef& ref, int32_t fieldIdx);
  void ResetKeyCache();
  // Records plain as the value of a record's field (null: forget it).
  void CacheKeySlot(int32_t recIndex, int32_t fieldIdx, const uint8_t* plain);
  int32_t CompareKey(TFieldBuffers& buffers, const TRecordRef& ref, const TTinyIndexDef& index,
                     bool partialCompare, int32_t fieldCount);
  int32_t FindPhysical(int32_t recIndex) const;
  int32_t FindInList(const TIndexList& list, int32_t recIndex) const;
  std::string KeyText(TFieldBuffers& buffers, const TTinyIndexDef& index) const;
  void CheckUnique(TFieldBuffers& buffers, int32_t ownRecIndex);

  // Copies a blob item's content into plain and its stored form into encoded.
  void EncodeBlob(TFieldBufferItem& item, int32_t fieldIdx, TMemoryStream& plain,
                  TMemoryStream& encoded);
  // Writes a blob's stored bytes at offset (read back and checked when the file
  // asks for it), then its filler.
  void WriteBlob(TMemoryStream& plain, TMemoryStream& encoded, int64_t offset, int32_t fieldIdx);
  // One 32-bit field of the table header in the file.
  void WriteInt32Field(int32_t offsetInHeader, int32_t value);
  void WriteWholeHeader();
  int64_t IndexEntryPos(int32_t indexIdx, int32_t recIndex) const;
  format::TIndexTabItem ReadIndexEntry(int32_t indexIdx, int32_t recIndex);
  void WriteIndexEntry(int32_t indexIdx, const format::TIndexTabItem& item);
  // places: where the record goes in each index list; links: the link on file
  // each place takes over, as PlaceForWrite read it under the same hold of the
  // lock.
  void AppendRecordLocked(TFieldBuffers& buffers, const std::vector<int32_t>& places,
                          const std::vector<int32_t>& links, const TOnAppend& onAppend);
  void ModifyRecordLocked(TFieldBuffers& buffers, int32_t recIndex, const TOnMove& onMove);
  // Makes room in the key cache for records up to count.
  void ResizeKeyCache(int32_t count);
  void CheckFileRoom(int64_t bytes);
  // Sets the deleted flag of a record's record-table entry in the file.
  void MarkDeleted(int32_t recIndex);

  std::unique_ptr<TTableFile> ownedFile_;
  TTableFile& file_;
  std::string tableName_;
  int32_t tableIdx_ = -1;
  int32_t refCount_ = 0;
  bool stale_ = false;
  // Compared keys are read from the file (and cached), not taken from the
  // cache: set while a write decides where a record goes.
  bool freshKeys_ = false;
  // LoadLists saw what an interrupted writer leaves; Recover mends it.
  bool needsRecovery_ = false;
  bool mendOnOpen_ = true;
  std::vector<int32_t> rolledBack_;  // live on file, to be marked deleted
  int32_t headerOffset_ = -1;        // of this table's header when last loaded
  TTinyFieldDefs fieldDefs_;
  TTinyIndexDefs indexDefs_;
  format::TTableHeader header_;
  TRecordPlaces recTabItems_;
  TIntegerAry recTabBlockOffsets_;
  std::vector<TIntegerAry> idxTabBlockOffsets_;
  std::vector<TIndexList> indexLists_;
  uint64_t listsVersion_ = 0;
  TIntegerAry fieldOffsets_;
  int32_t recSize_ = 0;
  int32_t autoIncFieldIdx_ = -1;
  std::vector<uint8_t> slot_;
  std::vector<uint8_t> scratchStored_;
  std::vector<uint8_t> scratchKey_;
  std::vector<uint8_t> scratchFixed_;
  std::vector<uint8_t> scratchHeader_;  // Refresh's read of the table header
  // The table header's bytes as this process last read or wrote them in the
  // file (empty: unknown); header_ is their decoded form unless stale_.
  std::vector<uint8_t> headerOnFile_;
  std::vector<uint8_t> scratchAppend_;     // an appended record's fixed part
  std::vector<uint8_t> scratchSlot_;       // an appended value in its slot's size
  std::vector<TSlotCoding> scratchSlots_;  // an appended record's slots to encode
  // ReadRecordData's plan; ReadRecordsData keeps its own, so that onRecord
  // may read records too.
  TReadPlan readPlan_;
  // Decoded values of index fields by record number, filled as searches read
  // them and by this process's own writes; dropped whenever the lists are
  // loaded again, so they never outlive the lists they order.
  // The arrays are allocated when the first value is cached, so that opening a
  // table costs no memory for keys that no search reads.
  struct TKeyCache {
    int32_t slotSize = 0;  // 0: not an index field
    size_t records = 0;    // record numbers below this are cached
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> known;
    void Allocate() {
      known.resize(records, 0);
      bytes.resize(records * static_cast<size_t>(slotSize), 0);
    }
  };
  std::vector<TKeyCache> keyCache_;
};

}  // namespace engine
