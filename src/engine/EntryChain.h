// The one walk over a record-table or index-table chain: blocks of up to 1024
// fixed-size entries, each behind the 4-byte offset of the next block. The
// walk's damage policy is the same for every reader: a block that is not in
// the file raises EChainDamage with its offset; the loader stops there, the
// check reports it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/DatabaseError.h"

namespace engine {

class EChainDamage : public EDatabaseError {
 public:
  EChainDamage(int64_t offset, const std::string& message)
      : EDatabaseError(message), offset_(offset) {}
  int64_t Offset() const { return offset_; }

 private:
  int64_t offset_;
};

struct TChainBlock {
  int32_t Index;           // 0 for the first block of the chain
  int64_t Offset;          // where the block lies in the file
  const uint8_t* Entries;  // Count entries of the walk's entry size
  int32_t Count;
  int32_t Link;  // the offset of the next block as stored
};

// Reads size bytes at position (raising when it cannot).
using TChainRead = std::function<void(int64_t position, void* buffer, int32_t size)>;

// Walks the blocks that hold entries 0 .. count - 1 of the chain starting at
// first, in a file of fileSize bytes, calling onBlock for each; only the
// entries in use are read. A block before the end of the head or past the
// end of the file raises EChainDamage naming what, the block and its offset.
void WalkEntryChain(const TChainRead& read, int64_t fileSize, int64_t first, int32_t count,
                    int32_t entrySize, const std::string& what,
                    const std::function<void(const TChainBlock&)>& onBlock);

}  // namespace engine
