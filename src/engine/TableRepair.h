// Repair of a damaged database file: directory entries without a table
// header are dropped, and every table's record total and index chains are
// rebuilt from its live records (TTinyTableIO::Repair). Takes the file lock.
#pragma once

#include <string>
#include <vector>

namespace engine {

class TTinyDBFileIO;

// One line per change made (or, with dryRun, that would be made).
std::vector<std::string> RepairDatabaseFile(TTinyDBFileIO& fileIO, bool dryRun);

}  // namespace engine
