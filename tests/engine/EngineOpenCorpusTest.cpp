// Replays the corpus of the database-opening fuzz target.
#include "FuzzCorpusReplay.h"
#include "engine/EngineServicesEnvironment.h"

namespace {

TEST(EngineOpenCorpus, EveryInputEndsWithoutAFault) {
  testsupport::ReplayFuzzCorpus(MOVIRO_ENGINE_OPEN_CORPUS);
}

}  // namespace
