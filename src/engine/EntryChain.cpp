// The walk over record-table and index-table chains.
#include "engine/EntryChain.h"

#include <algorithm>
#include <vector>

#include "engine/TinyDBFormat.h"

namespace engine {

// Follows a chain block by block, checking each offset before reading there and handing the
// entries to onBlock. The number of blocks comes from count, not from the links, so a chain that
// loops back on itself still ends.
void WalkEntryChain(const TChainRead& read, int64_t fileSize, int64_t first, int32_t count,
                    int32_t entrySize, const std::string& what,
                    const std::function<void(const TChainBlock&)>& onBlock) {
  // Rounds up to whole blocks: 1025 entries need 2, and a zero or negative count needs none, so
  // nothing is read.
  const int32_t needed =
      (std::max(count, 0) + format::kEntriesPerBlock - 1) / format::kEntriesPerBlock;
  std::vector<uint8_t> block(static_cast<size_t>(4 + format::kEntriesPerBlock * entrySize));
  int64_t pos = first;
  for (int32_t k = 0; k < needed; ++k) {
    const int32_t n = std::min(format::kEntriesPerBlock, count - k * format::kEntriesPerBlock);
    const int32_t bytes = 4 + n * entrySize;
    if (pos < format::kHeadSize || pos + bytes > fileSize)
      throw EChainDamage(pos, what + " block " + std::to_string(k) + " at " + std::to_string(pos) +
                                  " lies outside the file (" + std::to_string(needed) +
                                  " blocks needed)");
    read(pos, block.data(), bytes);
    const int32_t link = format::DecodeInt32(block.data());
    // Entries points into the one reused buffer, so onBlock must copy what it wants to keep.
    onBlock(TChainBlock{k, pos, block.data() + 4, n, link});
    pos = link;
  }
}

}  // namespace engine
