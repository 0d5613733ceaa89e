// A consistency check of a whole database file: walks every table's record
// table, index chains, fixed parts and blob areas and reports each place where
// the file departs from its layout. Reads only; takes the file lock per table.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class TTinyDBFileIO;

struct TCheckIssue {
  int64_t Offset = 0;  // file offset of the structure concerned
  std::string Text;
};

// progress, when set, gets the percentage of records walked so far.
std::vector<TCheckIssue> CheckDatabaseFile(TTinyDBFileIO& fileIO,
                                           const std::function<void(int32_t)>& progress = {});

}  // namespace engine
