// Replays the table-load fuzz corpus through the fuzz target.
#include "FuzzCorpusReplay.h"
#include "engine/EngineServicesEnvironment.h"

namespace {

TEST(TableLoadCorpusTest, EveryInputIsHandled) {
  testsupport::ReplayFuzzCorpus(MOVIRO_TABLE_LOAD_CORPUS);
}

}  // namespace
