// Replays the filter fuzz corpus through the fuzz target.
#include <gtest/gtest.h>

#include "FuzzCorpusReplay.h"

TEST(FilterParseFuzzCorpus, EveryInputRunsClean) {
  testsupport::ReplayFuzzCorpus(MOVIRO_FILTER_PARSE_CORPUS);
}
