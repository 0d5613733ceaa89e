// moviro-db repair: rebuilds what damaged files lack (directory entries without
// a table, records without their data, record totals, index chains) from the
// live records, after putting a copy of the file aside.
#include <iostream>

#include "Command.h"
#include "engine/TableRepair.h"
#include "engine/TinyDBFileIO.h"
#include "platform/FileSystem.h"
#include "platform/posix/PosixServices.h"

namespace moviro_db {
namespace {

// Copies path to the first free name of path.bak, path.bak1, ...; returns it.
std::string PutCopyAside(const std::string& path) {
  platform::FileSystem& fs = platform::PosixFileSystem();
  std::string target = path + ".bak";
  for (int n = 1; fs.FileExists(target); ++n) {
    if (n > 99) throw std::runtime_error("no free name for a backup copy of " + path);
    target = path + ".bak" + std::to_string(n);
  }
  auto source = fs.Open(path, platform::FileAccess::kRead, platform::FileShare::kShared,
                        platform::FileDisposition::kOpenExisting);
  auto copy = fs.Open(target, platform::FileAccess::kReadWrite, platform::FileShare::kExclusive,
                      platform::FileDisposition::kCreateAlways);
  std::vector<uint8_t> chunk(1 << 20);
  for (uint64_t at = 0;;) {
    const size_t n = source->ReadAt(at, chunk.data(), chunk.size());
    if (n == 0) break;
    copy->WriteAt(at, chunk.data(), n);
    at += n;
  }
  copy->Sync();
  return target;
}

int RunRepair(const std::vector<std::string>& raw, std::ostream& out) {
  const Args args = ParseArgs(raw, {"--dry-run"}, {});
  if (args.positional.size() != 1) throw EUsage("expected one FILE");
  const std::string& file = args.positional[0];
  const bool dryRun = args.Has("--dry-run");
  // The password is asked for before anything is copied or written.
  auto io = OpenDatabase(file, dryRun, args);
  if (!dryRun) out << "copy of the file put aside as " << PutCopyAside(file) << "\n";
  const std::vector<std::string> changes = engine::RepairDatabaseFile(*io, dryRun);
  for (const std::string& change : changes)
    out << (dryRun ? "would repair: " : "repaired: ") << change << "\n";
  if (changes.empty())
    out << "nothing to repair\n";
  else
    out << changes.size() << (dryRun ? " repair(s) needed\n" : " repair(s) made\n");
  return 0;
}

}  // namespace

MOVIRO_DB_COMMAND(
    {"repair", "FILE [--dry-run]",
     "Puts a copy of FILE aside (FILE.bak, or FILE.bak1, ...), then drops table\n"
     "directory entries without a table header, marks deleted the records whose\n"
     "data is missing or shared with another record, cuts record totals to what\n"
     "the record tables hold, and rebuilds every index chain from the live\n"
     "records in key order. Prints each change.\n"
     "  --dry-run          only print what would be changed; copy and write nothing\n",
     RunRepair});

}  // namespace moviro_db
