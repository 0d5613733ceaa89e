// TIndexList: the in-memory list of record references of one index (or of the
// physical order), with positional access, insert and erase in logarithmic time.
// Not synchronized.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

// The in-memory reference to a stored record.
struct TRecordRef {
  int32_t DataOffset = 0;  // file offset of the record's fixed part
  int32_t RecIndex = 0;    // the record number
  bool operator==(const TRecordRef&) const = default;
};

// A counted B+-tree: leaves hold up to kLeafSize references in list order, inner
// nodes up to kInnerSize children with the number of references below each.
// At, Insert and Erase visit one node per level (O(log n)), each a short
// contiguous scan, which keeps binary searches over the list cache-friendly.
// (Running totals per inner node searched by halving, with or without
// branches, or counted side by side, measured slower for one access at a time:
// the scan's predicted branches let the next node's load start early.)
class TIndexList {
 public:
  static constexpr int32_t kLeafSize = 128;
  static constexpr int32_t kInnerSize = 64;

  TIndexList() { Clear(); }

  int32_t Count() const { return count_; }
  // The reference at position pos (0 <= pos < Count()).
  TRecordRef At(int32_t pos) const;
  TRecordRef operator[](int32_t pos) const { return At(pos); }
  // Inserts ref so that it stands at pos (0 <= pos <= Count()).
  void Insert(int32_t pos, TRecordRef ref);
  void PushBack(TRecordRef ref) { Insert(Count(), ref); }
  // Removes the reference at pos.
  void Erase(int32_t pos);
  void Clear();
  // Replaces the content with refs, in order, in linear time.
  void Assign(const std::vector<TRecordRef>& refs);
  // The same without a vector of the references first: BulkBegin empties the
  // list for at most capacity references, BulkAdd appends one in list order and
  // BulkEnd builds the inner nodes. Nothing else may touch the list between
  // BulkBegin and BulkEnd.
  void BulkBegin(size_t capacity);
  void BulkAdd(TRecordRef ref) {
    if (leaves_.back().count == kLeafSize) leaves_.emplace_back();
    Leaf& leaf = leaves_.back();
    leaf.refs[leaf.count++] = ref;
  }
  void BulkEnd();
  // Calls fn for every reference in order; stops when fn returns false.
  void ForEach(const std::function<bool(int32_t pos, const TRecordRef&)>& fn) const;
  std::vector<TRecordRef> ToVector() const;

 private:
  struct Leaf {
    int32_t count = 0;
    TRecordRef refs[kLeafSize];
  };
  struct Inner {
    int32_t count = 0;
    int32_t sizes[kInnerSize];     // references below each child
    int32_t children[kInnerSize];  // node ids one level down
  };
  struct Split {
    int32_t node = -1;  // the new right sibling, -1 when none
    int32_t leftSize = 0;
    int32_t rightSize = 0;
  };

  int32_t NewLeaf();
  int32_t NewInner();
  Split InsertAt(int32_t node, int32_t level, int32_t pos, TRecordRef ref);
  // Returns true when node became empty (and was freed).
  bool EraseAt(int32_t node, int32_t level, int32_t pos);
  bool Walk(int32_t node, int32_t level, int32_t& pos,
            const std::function<bool(int32_t, const TRecordRef&)>& fn) const;

  std::vector<Leaf> leaves_;
  std::vector<Inner> inners_;
  std::vector<int32_t> freeLeaves_;
  std::vector<int32_t> freeInners_;
  int32_t root_ = -1;
  int32_t height_ = 0;  // 0: the root is a leaf
  int32_t count_ = 0;
};

}  // namespace engine
