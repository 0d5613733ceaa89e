// Fuzz target: load every table of a database image, read records through each
// list, search each index, append one record and check the whole file. Any
// outcome but success or an engine, stream, compression or cipher error is a
// fault.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Compress_Zlib.h"
#include "engine/DatabaseError.h"
#include "engine/RecordImage.h"
#include "engine/TableCheck.h"
#include "engine/TinyDBFileIO.h"
#include "engine/TinySession.h"
#include "engine/TinyTableIO.h"
#include "kit/EncryptBase.h"
#include "platform/FileSystem.h"
#include "platform/doubles/MemFileSystem.h"
#include "platform/doubles/TestServices.h"

namespace {

using namespace engine;

template <typename F>
void Guarded(F&& body) {
  try {
    body();
  } catch (const EDatabaseError&) {
  } catch (const EStreamError&) {
  } catch (const EZlibError&) {
  } catch (const kit::EEncryptException&) {
  }
}

void Exercise(TTinyDBFileIO& io, const std::string& name) {
  TTinyTableIO table(io);
  table.SetTableName(name);
  table.Open();
  TRecordImage record(table);
  TFieldBuffers& buffers = record.Buffers();
  for (int32_t slot = 0; slot < table.IndexListCount(); ++slot) {
    const TIndexList& list = table.IndexLists(slot);
    for (int32_t p = 0; p < list.Count() && p < 32; ++p)
      Guarded([&] {
        table.ReadRecordData(buffers, list, p);
        for (int32_t f = 0; f < record.FieldCount(); ++f)
          if (TOptimBlobStream* blob = record.Blob(f)) blob->Size();
      });
  }
  record.Reset();
  for (int32_t i = 0; i < table.IndexDefs().Count(); ++i)
    Guarded([&] {
      int32_t state;
      table.SearchIndexExact(buffers, table.ListOfIndex(i), false, 0, state, i);
    });
  Guarded([&] { table.AppendRecordData(buffers, false); });
}

// The engine compares names and keys with the collation of the session list's services; a
// program of its own (not the corpus replay, which has them) sets the doubles'.
void EnsureServices() {
  static const platform::TestServices services;
  if (!engine::Sessions().Services()) engine::Sessions().SetServices(&services.Get());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnsureServices();
  platform::MemFileSystem fs;
  platform::WriteWholeFile(fs, "/fuzz.dat", data, size);
  TTinyDBFileIO io(nullptr, fs);
  Guarded([&] {
    io.Open("/fuzz.dat", mtDisk, false, false);
    if (!io.CheckPassword("wkp")) return;
    std::vector<std::string> names;
    io.GetTableNames(names);
    for (const std::string& name : names) Guarded([&] { Exercise(io, name); });
    CheckDatabaseFile(io);
  });
  return 0;
}
