// Implicit treap behind the index lists.
#include "engine/IndexList.h"

#include <stdexcept>

namespace engine {

TIndexList::TIndexList() : seed_(0x9E3779B97F4A7C15ull ^ reinterpret_cast<uintptr_t>(this)) {}

uint32_t TIndexList::NextPrio() {
  // xorshift64*: cheap, and only the balance of the tree depends on it.
  seed_ ^= seed_ >> 12;
  seed_ ^= seed_ << 25;
  seed_ ^= seed_ >> 27;
  return static_cast<uint32_t>((seed_ * 0x2545F4914F6CDD1Dull) >> 32);
}

int32_t TIndexList::NewNode(TRecordRef ref) {
  Node node{ref, NextPrio(), 1, -1, -1};
  if (!free_.empty()) {
    int32_t n = free_.back();
    free_.pop_back();
    nodes_[n] = node;
    return n;
  }
  nodes_.push_back(node);
  return static_cast<int32_t>(nodes_.size() - 1);
}

TRecordRef TIndexList::TreeAt(int32_t pos) const {
  if (pos < 0 || pos >= Count()) throw std::out_of_range("TIndexList::At");
  // Enough reads since the last change pay for a flat copy.
  if (++readsSinceChange_ > 64 + Count() / 8) {
    flat_ = ToVector();
    flatValid_ = true;
    return flat_[pos];
  }
  int32_t n = root_;
  for (;;) {
    int32_t leftSize = SizeOf(nodes_[n].left);
    if (pos < leftSize) {
      n = nodes_[n].left;
    } else if (pos == leftSize) {
      return nodes_[n].ref;
    } else {
      pos -= leftSize + 1;
      n = nodes_[n].right;
    }
  }
}

void TIndexList::Split(int32_t t, int32_t k, int32_t& l, int32_t& r) {
  if (t < 0) {
    l = r = -1;
    return;
  }
  if (SizeOf(nodes_[t].left) < k) {
    int32_t rl, rr;
    Split(nodes_[t].right, k - SizeOf(nodes_[t].left) - 1, rl, rr);
    nodes_[t].right = rl;
    Update(t);
    l = t;
    r = rr;
  } else {
    int32_t ll, lr;
    Split(nodes_[t].left, k, ll, lr);
    nodes_[t].left = lr;
    Update(t);
    l = ll;
    r = t;
  }
}

int32_t TIndexList::Merge(int32_t l, int32_t r) {
  if (l < 0) return r;
  if (r < 0) return l;
  if (nodes_[l].prio > nodes_[r].prio) {
    nodes_[l].right = Merge(nodes_[l].right, r);
    Update(l);
    return l;
  }
  nodes_[r].left = Merge(l, nodes_[r].left);
  Update(r);
  return r;
}

void TIndexList::Insert(int32_t pos, TRecordRef ref) {
  if (pos < 0 || pos > Count()) throw std::out_of_range("TIndexList::Insert");
  Changed();
  int32_t l, r;
  Split(root_, pos, l, r);
  root_ = Merge(Merge(l, NewNode(ref)), r);
}

void TIndexList::Erase(int32_t pos) {
  if (pos < 0 || pos >= Count()) throw std::out_of_range("TIndexList::Erase");
  Changed();
  int32_t l, mid, r;
  Split(root_, pos, l, r);
  Split(r, 1, mid, r);
  free_.push_back(mid);
  root_ = Merge(l, r);
}

void TIndexList::Clear() {
  Changed();
  nodes_.clear();
  free_.clear();
  root_ = -1;
}

void TIndexList::Assign(const std::vector<TRecordRef>& refs) {
  Clear();
  nodes_.reserve(refs.size());
  // Cartesian-tree construction over the right spine; a node's subtree is
  // complete when it leaves the spine, so its size is fixed then.
  std::vector<int32_t> spine;
  for (const TRecordRef& ref : refs) {
    int32_t n = NewNode(ref);
    int32_t last = -1;
    while (!spine.empty() && nodes_[spine.back()].prio < nodes_[n].prio) {
      last = spine.back();
      spine.pop_back();
      Update(last);
    }
    nodes_[n].left = last;
    if (!spine.empty()) nodes_[spine.back()].right = n;
    spine.push_back(n);
  }
  // The bottom of the final spine has the highest priority: the root.
  root_ = spine.empty() ? -1 : spine.front();
  while (!spine.empty()) {
    Update(spine.back());
    spine.pop_back();
  }
}

void TIndexList::ForEach(const std::function<bool(int32_t, const TRecordRef&)>& fn) const {
  std::vector<int32_t> stack;
  int32_t n = root_;
  int32_t pos = 0;
  while (n >= 0 || !stack.empty()) {
    while (n >= 0) {
      stack.push_back(n);
      n = nodes_[n].left;
    }
    n = stack.back();
    stack.pop_back();
    if (!fn(pos++, nodes_[n].ref)) return;
    n = nodes_[n].right;
  }
}

std::vector<TRecordRef> TIndexList::ToVector() const {
  std::vector<TRecordRef> out;
  out.reserve(static_cast<size_t>(Count()));
  ForEach([&](int32_t, const TRecordRef& ref) {
    out.push_back(ref);
    return true;
  });
  return out;
}

}  // namespace engine
