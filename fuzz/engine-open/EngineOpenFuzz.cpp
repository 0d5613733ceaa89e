// Fuzz target: open a database image and read everything reachable from its
// head (tables, record and index tables, the fields of the first records).
// Any outcome but success or an engine, stream, compression or cipher error is
// a fault.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Compress_Zlib.h"
#include "engine/DatabaseError.h"
#include "engine/TinyDBFileIO.h"
#include "engine/TinySession.h"
#include "kit/EncryptBase.h"
#include "platform/FileSystem.h"
#include "platform/doubles/MemFileSystem.h"
#include "platform/doubles/TestServices.h"

namespace {

void ReadEverything(engine::TTinyDBFileIO& io) {
  using namespace engine;
  io.CheckPassword("wkp");
  std::vector<std::string> names;
  io.GetTableNames(names);
  for (int32_t t = 0; t < io.TableCount(); ++t) {
    format::TTableHeader header;
    io.ReadTableHeader(t, header);
    format::TRecordTabItems items;
    TIntegerAry blocks;
    io.ReadRecordTab(header, items, blocks);
    for (int32_t i = 0; i < header.IndexCount; ++i) {
      format::TIndexTabItems entries;
      TIntegerAry indexBlocks;
      io.ReadIndexTab(header, i, indexBlocks, entries);
    }
    for (size_t r = 0; r < items.size() && r < 16; ++r) {
      if (blocks.empty()) break;
      const int64_t entry =
          format::RecordTabEntryPos(blocks[r / format::kEntriesPerBlock], static_cast<int32_t>(r));
      int64_t offset = 0;
      for (int32_t f = 0; f < header.FieldCount; ++f) {
        const auto& field = header.FieldTab[static_cast<size_t>(f)];
        const int32_t slot = format::FieldSlotSize(field.FieldType, field.FieldSize);
        const bool process = field.DataProcessMode == 0;
        if (offset > INT32_MAX) break;
        TMemoryStream value;
        try {
          io.ReadFieldData(
              value, entry, static_cast<int32_t>(offset), slot,
              format::IsBlobFieldType(field.FieldType), process && io.Encrypted(),
              process && io.CompressBlobs() && format::IsBlobFieldType(field.FieldType));
        } catch (const EStreamError&) {
        } catch (const EZlibError&) {
        } catch (const kit::EEncryptException&) {
        }
        offset += slot;
      }
    }
  }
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
  engine::TTinyDBFileIO io(nullptr, fs);
  try {
    io.Open("/fuzz.dat", engine::mtDisk, false, true);
    ReadEverything(io);
  } catch (const engine::EDatabaseError&) {
  } catch (const engine::EStreamError&) {
  } catch (const engine::EZlibError&) {
  } catch (const kit::EEncryptException&) {
  }
  return 0;
}
