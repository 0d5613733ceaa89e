// Replays a fuzz target's corpus through the target's own LLVMFuzzerTestOneInput,
// so every ordinary build runs the inputs the fuzzer keeps.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace testsupport {

// Feeds every file in `corpusDir` to the fuzz target, expecting 0 from each
// (the file's path is in the trace of a failure); fails when the folder holds
// no input at all.
inline void ReplayFuzzCorpus(const std::filesystem::path& corpusDir) {
  size_t inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpusDir)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    SCOPED_TRACE(entry.path().string());
    EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
    ++inputs;
  }
  EXPECT_GT(inputs, 0u) << "empty corpus in " << corpusDir;
}

}  // namespace testsupport
