// Replays the cipher fuzz corpus through the fuzz target.
#include "FuzzCorpusReplay.h"

namespace {

TEST(KitCipherCorpus, EveryInputPasses) {
  testsupport::ReplayFuzzCorpus(KIT_CIPHER_CORPUS);
}

}  // namespace
