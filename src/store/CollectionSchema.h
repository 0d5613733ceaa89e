// The layout of the collection database "moviro.dat" that this module shares with the
// companion application: its three tables field by field, their indexes, the creation
// parameters and the rows a new file starts with. Constant data; thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "engine/TinyDBFileIO.h"
#include "store/valueObject.h"

namespace store {

inline constexpr const char* kDatabaseFileName = "moviro.dat";
inline constexpr const char* kCategoryTableName = "category";
inline constexpr const char* kFlashItemTableName = "flash_item";
inline constexpr const char* kOptionsTableName = "options";
inline constexpr const char* kByIdIndexName = "ById";
inline constexpr const char* kByUrlIndexName = "ByUrl";
// The password every program sharing the file must use, unless the module is told otherwise.
inline constexpr const char* kDefaultDatabasePassword = "wkp";

// How a new collection database is created.
inline constexpr bool kCreateCompressBlobs = false;
inline constexpr std::uint8_t kCreateCompressionLevel = 1;
inline constexpr const char* kCreateCompressorName = "ZIP";
inline constexpr bool kCreateEncrypt = true;
inline constexpr const char* kCreateCipherName = "Blowfish";
inline constexpr bool kCreateVerifyAfterWrite = true;

struct TIndexSchema {
  std::string Name;
  std::uint8_t Options = 0;
  std::vector<std::string> FieldNames;
};

struct TTableSchema {
  std::string Name;
  std::vector<engine::TFieldItem> Fields;
  std::vector<TIndexSchema> Indexes;
};

// "category" (18 fields, index "ById"), "flash_item" (23 fields, "ById" and "ByUrl") and
// "options" (32 fields, no index), in the order they are created.
const TTableSchema& CategorySchema();
const TTableSchema& FlashItemSchema();
const TTableSchema& OptionsSchema();

// One stored value in field order: whole numbers for the 64-bit fields, texts for the string
// fields, true or false for the Boolean fields.
using TFieldValue = std::variant<std::int64_t, std::string, bool>;
using TRowValues = std::vector<TFieldValue>;

// The six categories a new file starts with: "Downloading", "Downloaded", "Deleted", "Mtv",
// "Game", "Fun" with ids 1 to 6 and parent 0. "Downloaded" points at flashesFolder (which ends
// with delimiter) and the three ordinary ones at a folder of their name below it, each ending
// with delimiter; the other two have no folder.
std::vector<TCategoryObject> DefaultCategories(const std::string& flashesFolder, char delimiter);
// The same rows as values of every "category" field in field order (the "ext_" fields empty,
// 0 or false).
TRowValues CategoryRow(const TCategoryObject& category);
// The one "options" row of a new file.
TRowValues DefaultOptionsRow();

}  // namespace store
