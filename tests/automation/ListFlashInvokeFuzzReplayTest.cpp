// Replays the corpus of the late-bound call fuzz target through the same function.
#include "FuzzCorpusReplay.h"

namespace {

TEST(ListFlashInvokeFuzzReplayTest, EveryCorpusInputRunsCleanly) {
  testsupport::ReplayFuzzCorpus(LISTFLASH_INVOKE_CORPUS);
}

}  // namespace
