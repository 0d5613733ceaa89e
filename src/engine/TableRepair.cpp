// Repair of a whole database file, table by table.
#include "engine/TableRepair.h"

#include "engine/TinyDBFileIO.h"
#include "engine/TinyTableIO.h"

namespace engine {

// Mends the directory first, then repairs each table that can still be named, gathering one line
// per change. The file lock is held for the directory step only and is released before the table
// repairs begin.
std::vector<std::string> RepairDatabaseFile(TTinyDBFileIO& fileIO, bool dryRun) {
  std::vector<std::string> changes;
  std::vector<std::string> names;
  fileIO.Lock();
  try {
    fileIO.ReadTableTab();
    if (const int32_t dropped = fileIO.DropDanglingTables(dryRun))
      changes.push_back(std::to_string(dropped) + " table directory entr" +
                        (dropped == 1 ? "y" : "ies") + " without a table header dropped");
    // Dangling entries that a dry run leaves in place are skipped here, because their names read
    // as empty.
    fileIO.GetTableNames(names);
  } catch (...) {
    fileIO.Unlock();
    throw;
  }
  fileIO.Unlock();
  for (const std::string& name : names) {
    TTinyTableIO table(fileIO);
    table.SetTableName(name);
    table.SetMendOnOpen(false);
    for (std::string& change : table.Repair(dryRun))
      changes.push_back("table \"" + name + "\": " + change);
  }
  return changes;
}

}  // namespace engine
