// Replays the corpus of the movie-header fuzz target through the same function.
#include "FuzzCorpusReplay.h"

namespace {

TEST(SwfHeaderCorpusTest, EveryCorpusFileReadsConsistently) {
  testsupport::ReplayFuzzCorpus(MOVIRO_SWF_HEADER_CORPUS);
}

}  // namespace
