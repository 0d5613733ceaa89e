// Replays the scan fuzz corpus through the fuzz target's own function.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

TEST(ScanFuzzReplayTest, EveryCorpusEntryPasses) {
  size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(SCAN_CORPUS)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(entry.path().string());
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
              0);
    ++entries;
  }
  EXPECT_GT(entries, 0u) << "empty corpus in " << SCAN_CORPUS;
}

}  // namespace
