// moviro-db compact: writes the live records of every table into a new file
// with the same options (no deleted records, no unused blob space) and puts it
// in the old file's place only when it is complete.
#include <iostream>

#include "Command.h"
#include "engine/DatabaseError.h"
#include "engine/RecordImage.h"
#include "engine/TableCheck.h"
#include "engine/TinyDBFileIO.h"
#include "engine/TinyTableIO.h"
#include "platform/FileSystem.h"
#include "platform/posix/PosixServices.h"

namespace moviro_db {
namespace {

std::unique_ptr<engine::TTinyDBFileIO> OpenWithPassword(const std::string& path, bool exclusive,
                                                        const std::string& password) {
  auto io = std::make_unique<engine::TTinyDBFileIO>(nullptr, platform::PosixFileSystem());
  io->Open(path, engine::mtDisk, exclusive, false);
  if (io->Encrypted() && !io->CheckPassword(password))
    throw engine::EDatabaseError("file \"" + path + "\": 拒绝访问 (the password is wrong)");
  return io;
}

// Copies one table's definition and live records; record numbers start again
// from 0, the auto-increment counter is kept.
void CopyTable(engine::TTinyDBFileIO& from, engine::TTinyDBFileIO& to, const std::string& name) {
  const int32_t idx = from.GetTableIdxByName(name);
  engine::format::TTableHeader header;
  from.ReadTableHeader(idx, header);
  std::vector<engine::TFieldItem> fields;
  for (int32_t f = 0; f < header.FieldCount; ++f) {
    const auto& e = header.FieldTab[static_cast<size_t>(f)];
    fields.push_back(
        engine::NewFieldItem(e.FieldName, e.FieldType, e.FieldSize, e.DataProcessMode));
  }
  if (!to.CreateTable(name, fields)) throw std::runtime_error("table \"" + name + "\" not created");
  to.ReadTableTab();
  const int32_t toIdx = to.GetTableIdxByName(name);
  engine::format::TTableHeader created;
  to.ReadTableHeader(toIdx, created);
  for (int32_t i = 0; i < header.IndexCount; ++i) {
    const auto& ih = header.IndexHeader[static_cast<size_t>(i)];
    bool exists = false;
    for (int32_t k = 0; k < created.IndexCount; ++k)
      exists |= engine::format::SameName(created.IndexHeader[static_cast<size_t>(k)].IndexName,
                                         ih.IndexName);
    if (exists) continue;  // the primary index of an auto-increment field
    std::vector<std::string> names;
    for (int32_t f : ih.FieldIdxes())
      names.push_back(header.FieldTab[static_cast<size_t>(f)].FieldName);
    to.CreateIndex(name, ih.IndexName, ih.IndexOptions, names);
  }

  engine::TTinyTableIO source(from);
  source.SetTableName(name);
  source.SetMendOnOpen(false);
  source.Open();
  engine::TTinyTableIO target(to);
  target.SetTableName(name);
  target.Open();
  engine::TRecordImage rec(source);
  const engine::TIndexList& live = source.PhysicalList();
  for (int32_t p = 0; p < live.Count(); ++p) {
    source.ReadRecordData(rec.Buffers(), live, p);
    // Blob streams fetch their bytes from the source as the target encodes them.
    target.AppendRecordData(rec.Buffers(), false);
  }
  // The counter stays where it was, so that no value is handed out twice.
  to.Lock();
  try {
    to.ReadTableHeader(toIdx, created);
    created.AutoIncCounter = std::max(created.AutoIncCounter, source.TableHeader().AutoIncCounter);
    to.WriteTableHeader(toIdx, created);
  } catch (...) {
    to.Unlock();
    throw;
  }
  to.Unlock();
}

int RunCompact(const std::vector<std::string>& raw, std::ostream& out) {
  const Args args = ParseArgs(raw, {}, {});
  if (args.positional.size() != 1) throw EUsage("expected one FILE");
  const std::string& file = args.positional[0];
  platform::FileSystem& fs = platform::PosixFileSystem();
  std::string password;
  int64_t before = 0;
  int64_t after = 0;
  const std::string temp = file + ".compact";
  {
    // Without sharing: no other writer may change the file while it is copied.
    auto from = std::make_unique<engine::TTinyDBFileIO>(nullptr, platform::PosixFileSystem());
    from->Open(file, engine::mtDisk, true, false);
    if (from->Encrypted()) {
      password = ObtainPassword(args, true);
      if (!from->CheckPassword(password))
        throw engine::EDatabaseError("file \"" + file + "\": 拒绝访问 (the password is wrong)");
    }
    before = from->FileSize();
    const engine::format::TDBOptions& o = from->DBOptions();
    engine::TTinyDBFileIO creator(nullptr, platform::PosixFileSystem());
    if (!creator.CreateDatabase(
            temp, o.CompressBlobs, o.CompressLevel, o.CompressBlobs ? o.CompressAlgoName : "ZLIB",
            o.Encrypt, o.Encrypt ? o.EncryptAlgoName : "Blowfish", password, o.VerifyAfterWrite))
      throw std::runtime_error("cannot create " + temp + " (it may exist already)");
    try {
      auto to = OpenWithPassword(temp, true, password);
      std::vector<std::string> names;
      from->GetTableNames(names);
      for (const std::string& name : names) CopyTable(*from, *to, name);
      if (!engine::CheckDatabaseFile(*to).empty())
        throw std::runtime_error("the new file does not check clean; " + file + " is unchanged");
      to->Flush();
      after = to->FileSize();
    } catch (...) {
      fs.DeleteFile(temp);
      throw;
    }
  }
  fs.RenameFile(temp, file);
  out << "compacted " << file << ": " << before << " bytes to " << after << "\n";
  return 0;
}

}  // namespace

MOVIRO_DB_COMMAND({"compact", "FILE",
                   "Writes the live records of every table into a new file with the same\n"
                   "options, without deleted records and unused blob space, and replaces FILE\n"
                   "with it once it is complete and checks clean. Record numbers start again\n"
                   "from 0; auto-increment counters are kept. FILE must not be open elsewhere.\n",
                   RunCompact});

}  // namespace moviro_db
