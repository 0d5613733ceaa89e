// TIndexList: the in-memory list of record references of one index (or of the
// physical order), with positional access, insert and erase in logarithmic time.
// Not synchronized.
#pragma once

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

// An implicit treap (a randomized balanced tree ordered by position, each node
// knowing its subtree size): At, Insert and Erase cost O(log n) expected. Runs
// of reads without changes (scans, repeated searches) are served from a flat
// copy, built once many reads have come since the last change, so its O(n)
// cost stays a small constant per read and never falls on a change.
class TIndexList {
 public:
  TIndexList();

  int32_t Count() const { return root_ < 0 ? 0 : nodes_[root_].size; }
  // The reference at position pos (0 <= pos < Count()).
  TRecordRef At(int32_t pos) const {
    if (flatValid_ && pos >= 0 && pos < static_cast<int32_t>(flat_.size())) return flat_[pos];
    return TreeAt(pos);
  }
  TRecordRef operator[](int32_t pos) const { return At(pos); }
  // Inserts ref so that it stands at pos (0 <= pos <= Count()).
  void Insert(int32_t pos, TRecordRef ref);
  void PushBack(TRecordRef ref) { Insert(Count(), ref); }
  // Removes the reference at pos.
  void Erase(int32_t pos);
  void Clear();
  // Replaces the content with refs, in order, in linear time.
  void Assign(const std::vector<TRecordRef>& refs);
  // Calls fn for every reference in order; stops when fn returns false.
  void ForEach(const std::function<bool(int32_t pos, const TRecordRef&)>& fn) const;
  std::vector<TRecordRef> ToVector() const;

 private:
  struct Node {
    TRecordRef ref;
    uint32_t prio;
    int32_t size;
    int32_t left;
    int32_t right;
  };
  TRecordRef TreeAt(int32_t pos) const;
  void Changed() {
    flatValid_ = false;
    readsSinceChange_ = 0;
  }
  int32_t NewNode(TRecordRef ref);
  void Update(int32_t n) { nodes_[n].size = 1 + SizeOf(nodes_[n].left) + SizeOf(nodes_[n].right); }
  int32_t SizeOf(int32_t n) const { return n < 0 ? 0 : nodes_[n].size; }
  // Splits tree t into the first k elements (l) and the rest (r).
  void Split(int32_t t, int32_t k, int32_t& l, int32_t& r);
  int32_t Merge(int32_t l, int32_t r);
  uint32_t NextPrio();

  std::vector<Node> nodes_;
  std::vector<int32_t> free_;
  int32_t root_ = -1;
  uint64_t seed_;
  mutable std::vector<TRecordRef> flat_;
  mutable bool flatValid_ = false;
  mutable int64_t readsSinceChange_ = 0;
};

}  // namespace engine
