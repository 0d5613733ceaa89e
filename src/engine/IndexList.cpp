// Counted B+-tree behind the index lists.
#include "engine/IndexList.h"

#include <algorithm>
#include <stdexcept>

namespace engine {

// Keeps references in list order in a tree whose inner nodes count what lies below each child, so
// a position becomes a leaf slot by subtracting those counts on the way down. Nodes sit in two
// arrays and name each other by index, and freed indexes are reused. Single inserts and erases
// recurse from the root and report splits or emptied nodes upward, where the tree grows or
// shrinks. A bulk load fills leaves left to right instead, and BulkEnd then sets the count, height
// and root.
int32_t TIndexList::NewLeaf() {
  if (!freeLeaves_.empty()) {
    const int32_t n = freeLeaves_.back();
    freeLeaves_.pop_back();
    leaves_[n].count = 0;
    return n;
  }
  leaves_.emplace_back();
  return static_cast<int32_t>(leaves_.size() - 1);
}

// Ids stay valid when the pool grows, but references into inners_ do not, so callers fetch theirs
// after this call. Only count is reset, since entries past it are not read.
int32_t TIndexList::NewInner() {
  if (!freeInners_.empty()) {
    const int32_t n = freeInners_.back();
    freeInners_.pop_back();
    inners_[n].count = 0;
    return n;
  }
  inners_.emplace_back();
  return static_cast<int32_t>(inners_.size() - 1);
}

// The free lists must go too, as their ids would point past the emptied arrays. An empty list
// still has a leaf as its root, so Insert needs no special case.
void TIndexList::Clear() {
  leaves_.clear();
  inners_.clear();
  freeLeaves_.clear();
  freeInners_.clear();
  count_ = 0;
  height_ = 0;
  root_ = NewLeaf();
}

// With child sizes 100 and 50, position 120 skips the first child and becomes 20 in the second.
// The scan needs no bound on i because the sizes add up to more than pos.
TRecordRef TIndexList::At(int32_t pos) const {
  if (pos < 0 || pos >= count_) throw std::out_of_range("TIndexList::At");
  int32_t node = root_;
  for (int32_t level = height_; level > 0; --level) {
    const Inner& in = inners_[node];
    int32_t i = 0;
    while (pos >= in.sizes[i]) pos -= in.sizes[i++];
    node = in.children[i];
  }
  return leaves_[node].refs[pos];
}

// Reports a split with the counts of both halves, the new reference included; node -1 tells the
// caller that the subtree merely grew by one.
TIndexList::Split TIndexList::InsertAt(int32_t node, int32_t level, int32_t pos, TRecordRef ref) {
  if (level == 0) {
    Leaf* leaf = &leaves_[node];
    if (leaf->count < kLeafSize) {
      std::copy_backward(leaf->refs + pos, leaf->refs + leaf->count, leaf->refs + leaf->count + 1);
      leaf->refs[pos] = ref;
      ++leaf->count;
      return {};
    }
    const int32_t right = NewLeaf();
    leaf = &leaves_[node];  // the pool may have moved
    Leaf& r = leaves_[right];
    const int32_t half = kLeafSize / 2;
    std::copy(leaf->refs + half, leaf->refs + kLeafSize, r.refs);
    r.count = kLeafSize - half;
    leaf->count = half;
    // Position 64 still goes at the end of the left half, while 65 becomes 1 in the right. Both
    // halves have room now, so the nested call cannot split again.
    if (pos <= half) {
      InsertAt(node, 0, pos, ref);
    } else {
      InsertAt(right, 0, pos - half, ref);
    }
    return {right, leaves_[node].count, leaves_[right].count};
  }
  // A position equal to a child's size appends to that child, where At would move on to the next.
  // The last child takes whatever remains.
  int32_t i = 0;
  {
    const Inner& in = inners_[node];
    while (i < in.count - 1 && pos > in.sizes[i]) pos -= in.sizes[i++];
  }
  const Split below = InsertAt(inners_[node].children[i], level - 1, pos, ref);
  // Fetched after the recursion, which may have grown inners_ and moved its nodes.
  Inner* in = &inners_[node];
  if (below.node < 0) {
    ++in->sizes[i];
    return {};
  }
  // Set before the split below, so that the new size is copied along if child i moves to the right
  // half.
  in->sizes[i] = below.leftSize;
  if (in->count < kInnerSize) {
    std::copy_backward(in->sizes + i + 1, in->sizes + in->count, in->sizes + in->count + 1);
    std::copy_backward(in->children + i + 1, in->children + in->count,
                       in->children + in->count + 1);
    in->sizes[i + 1] = below.rightSize;
    in->children[i + 1] = below.node;
    ++in->count;
    return {};
  }
  // Full: split this node, then place the new child in its half.
  const int32_t right = NewInner();
  in = &inners_[node];
  Inner& r = inners_[right];
  const int32_t half = kInnerSize / 2;
  std::copy(in->sizes + half, in->sizes + kInnerSize, r.sizes);
  std::copy(in->children + half, in->children + kInnerSize, r.children);
  r.count = kInnerSize - half;
  in->count = half;
  // The new child goes right after child i. For i = 31 that is slot 32, the end of the left half;
  // for i = 32 it is slot 1 of the right half.
  Inner& target = i + 1 <= half ? *in : r;
  const int32_t at = i + 1 <= half ? i + 1 : i + 1 - half;
  std::copy_backward(target.sizes + at, target.sizes + target.count,
                     target.sizes + target.count + 1);
  std::copy_backward(target.children + at, target.children + target.count,
                     target.children + target.count + 1);
  target.sizes[at] = below.rightSize;
  target.children[at] = below.node;
  ++target.count;
  int32_t leftSize = 0, rightSize = 0;
  for (int32_t k = 0; k < in->count; ++k) leftSize += in->sizes[k];
  for (int32_t k = 0; k < r.count; ++k) rightSize += r.sizes[k];
  return {right, leftSize, rightSize};
}

void TIndexList::Insert(int32_t pos, TRecordRef ref) {
  if (pos < 0 || pos > count_) throw std::out_of_range("TIndexList::Insert");
  const Split split = InsertAt(root_, height_, pos, ref);
  ++count_;
  if (split.node < 0) return;
  // The old root has split, so a new one is put above both halves. Growing only at the top keeps
  // all leaves at the same depth.
  const int32_t root = NewInner();
  Inner& in = inners_[root];
  in.count = 2;
  in.sizes[0] = split.leftSize;
  in.sizes[1] = split.rightSize;
  in.children[0] = root_;
  in.children[1] = split.node;
  root_ = root;
  ++height_;
}

bool TIndexList::EraseAt(int32_t node, int32_t level, int32_t pos) {
  if (level == 0) {
    Leaf& leaf = leaves_[node];
    std::copy(leaf.refs + pos + 1, leaf.refs + leaf.count, leaf.refs + pos);
    if (--leaf.count > 0) return false;
    freeLeaves_.push_back(node);
    return true;
  }
  Inner& in = inners_[node];
  int32_t i = 0;
  while (pos >= in.sizes[i]) pos -= in.sizes[i++];
  const bool emptied = EraseAt(in.children[i], level - 1, pos);
  Inner& again = inners_[node];
  // An emptied child takes its size entry with it, so only a surviving child's size is lowered.
  if (!emptied) {
    --again.sizes[i];
    return false;
  }
  // An emptied child leaves its parent; nodes are not merged otherwise, so the
  // height stays bounded by the largest size the list has had.
  std::copy(again.sizes + i + 1, again.sizes + again.count, again.sizes + i);
  std::copy(again.children + i + 1, again.children + again.count, again.children + i);
  if (--again.count > 0) return false;
  freeInners_.push_back(node);
  return true;
}

void TIndexList::Erase(int32_t pos) {
  if (pos < 0 || pos >= count_) throw std::out_of_range("TIndexList::Erase");
  --count_;
  // True means the last reference is gone and the root already freed, so the tree starts afresh.
  if (EraseAt(root_, height_, pos)) {
    Clear();
    return;
  }
  // A root left with a single child hands over to it.
  while (height_ > 0 && inners_[root_].count == 1) {
    const int32_t child = inners_[root_].children[0];
    freeInners_.push_back(root_);
    root_ = child;
    --height_;
  }
}

void TIndexList::Assign(const std::vector<TRecordRef>& refs) {
  BulkBegin(refs.size());
  for (const TRecordRef& ref : refs) BulkAdd(ref);
  BulkEnd();
}

void TIndexList::BulkBegin(size_t capacity) {
  Clear();
  // Full leaves keep a loaded list at the size of its references; an insert
  // into one splits it in halves, which then take inserts for a while. The
  // leaf array is sized for the most references the load may bring.
  leaves_ = std::vector<Leaf>();
  // Rounded up to whole leaves: 300 references reserve 3 leaves of 128.
  leaves_.reserve(std::max<size_t>(1, (capacity + kLeafSize - 1) / kLeafSize));
  leaves_.emplace_back();
  root_ = 0;
}

void TIndexList::BulkEnd() {
  // Fewer references than the capacity leave no spare room behind.
  if (leaves_.capacity() > leaves_.size()) leaves_.shrink_to_fit();
  size_t total = 0;
  for (const Leaf& leaf : leaves_) total += static_cast<size_t>(leaf.count);
  count_ = static_cast<int32_t>(total);
  height_ = 0;
  root_ = 0;
  if (leaves_.size() == 1) return;
  // Inner nodes, few, keep room for the children that leaf splits add; they
  // are counted first, so that their array holds no spare room either.
  constexpr int32_t kInnerFill = kInnerSize * 3 / 4;
  // For example, 100 leaves at 48 children per node need 3 nodes and 1 above them, 4 in all.
  size_t innerCount = 0;
  for (size_t n = leaves_.size(); n > 1; n = (n + kInnerFill - 1) / kInnerFill)
    innerCount += (n + kInnerFill - 1) / kInnerFill;
  inners_ = std::vector<Inner>();
  inners_.reserve(innerCount);
  std::vector<int32_t> level(leaves_.size());
  std::vector<int32_t> sizes(leaves_.size());
  for (size_t k = 0; k < leaves_.size(); ++k) {
    level[k] = static_cast<int32_t>(k);
    sizes[k] = leaves_[k].count;
  }
  // Each pass puts up to 48 neighbours under a new parent and carries their summed sizes up, until
  // one node is left as the root.
  while (level.size() > 1) {
    std::vector<int32_t> up;
    std::vector<int32_t> upSizes;
    for (size_t at = 0; at < level.size(); at += kInnerFill) {
      const int32_t node = NewInner();
      Inner& in = inners_[node];
      int32_t sum = 0;
      for (size_t k = at; k < std::min(level.size(), at + kInnerFill); ++k) {
        in.sizes[in.count] = sizes[k];
        in.children[in.count] = level[k];
        ++in.count;
        sum += sizes[k];
      }
      up.push_back(node);
      upSizes.push_back(sum);
    }
    level.swap(up);
    sizes.swap(upSizes);
    ++height_;
  }
  root_ = level[0];
}

// pos runs on from leaf to leaf, and a false from fn unwinds all levels. fn must not insert or
// erase, because references into the node arrays are held across its calls.
bool TIndexList::Walk(int32_t node, int32_t level, int32_t& pos,
                      const std::function<bool(int32_t, const TRecordRef&)>& fn) const {
  if (level == 0) {
    const Leaf& leaf = leaves_[node];
    for (int32_t k = 0; k < leaf.count; ++k)
      if (!fn(pos++, leaf.refs[k])) return false;
    return true;
  }
  const Inner& in = inners_[node];
  for (int32_t k = 0; k < in.count; ++k)
    if (!Walk(in.children[k], level - 1, pos, fn)) return false;
  return true;
}

void TIndexList::ForEach(const std::function<bool(int32_t, const TRecordRef&)>& fn) const {
  int32_t pos = 0;
  Walk(root_, height_, pos, fn);
}

std::vector<TRecordRef> TIndexList::ToVector() const {
  std::vector<TRecordRef> out;
  out.reserve(static_cast<size_t>(count_));
  ForEach([&](int32_t, const TRecordRef& ref) {
    out.push_back(ref);
    return true;
  });
  return out;
}

}  // namespace engine
