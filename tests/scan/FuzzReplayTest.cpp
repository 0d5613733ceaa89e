// Replays the scan fuzz corpus through the fuzz target's own function.
#include "FuzzCorpusReplay.h"

namespace {

TEST(ScanFuzzReplayTest, EveryCorpusEntryPasses) {
  testsupport::ReplayFuzzCorpus(SCAN_CORPUS);
}

}  // namespace
