// Creating and opening the collection database.
#include "store/AppDao.h"

#include <exception>

#include "engine/TinyDatabase.h"
#include "engine/TinyTable.h"
#include "platform/UserFolders.h"
#include "store/CollectionSchema.h"

namespace store {

namespace {

std::vector<framework::TVariant> Values(const TRowValues& row) {
  std::vector<framework::TVariant> values;
  values.reserve(row.size());
  for (const TFieldValue& value : row)
    std::visit([&values](const auto& v) { values.emplace_back(v); }, value);
  return values;
}

void Bind(engine::TTinyTable& table, const TCollectionSettings& settings, const char* name) {
  table.SetDatabaseName(settings.DatabasePath);
  table.SetTableName(name);
  table.SetPassword(settings.Password);
}

}  // namespace

TAppDao::TAppDao(platform::FileSystem& fs) : fs_(fs) {}

TAppDao::~TAppDao() {
  // Tables first, each closed on the way; then the database, disconnected.
  optionsTable_.reset();
  flashItemTable_.reset();
  categoryTable_.reset();
  appDatabase_.reset();
}

void TAppDao::CreateComponents() {
  if (!appDatabase_) appDatabase_ = std::make_unique<engine::TTinyDatabase>(nullptr);
  if (!categoryTable_) categoryTable_ = std::make_unique<engine::TTinyTable>(nullptr);
  if (!flashItemTable_) flashItemTable_ = std::make_unique<engine::TTinyTable>(nullptr);
  if (!optionsTable_) optionsTable_ = std::make_unique<engine::TTinyTable>(nullptr);
}

void TAppDao::InitDatabase(const TCollectionSettings& settings) {
  CreateComponents();
  // Whether creation worked shows at the opens: a file that could not be made is missing.
  if (!fs_.FileExists(settings.DatabasePath)) CreateCollectionDatabase(settings);
  const std::pair<engine::TTinyTable*, const char*> tables[] = {
      {categoryTable_.get(), kCategoryTableName},
      {flashItemTable_.get(), kFlashItemTableName},
      {optionsTable_.get(), kOptionsTableName}};
  for (const auto& [table, name] : tables) {
    Bind(*table, settings, name);
    table->Open();
  }
}

void TAppDao::CreateTables(const TCollectionSettings& settings) {
  engine::TTinyDatabase& db = *appDatabase_;
  const std::string& path = settings.DatabasePath;
  db.CreateDatabase(path, kCreateCompressBlobs, kCreateCompressionLevel, kCreateCompressorName,
                    kCreateEncrypt, kCreateCipherName, settings.Password, kCreateVerifyAfterWrite);
  db.SetDatabaseName(path);
  db.SetPassword(settings.Password);

  // Each index is made while its table is still empty: the engine takes new indexes only then.
  auto createTable = [&db](const TTableSchema& schema) {
    db.CreateTable(schema.Name, schema.Fields);
    for (const TIndexSchema& index : schema.Indexes)
      db.CreateIndex(schema.Name, index.Name, index.Options, index.FieldNames);
  };
  createTable(CategorySchema());
  Bind(*categoryTable_, settings, kCategoryTableName);
  categoryTable_->Close();
  categoryTable_->Open();
  for (const TCategoryObject& row :
       DefaultCategories(platform::DefaultFlashesFolder(), platform::PathDelimiter()))
    categoryTable_->AppendRecord(Values(CategoryRow(row)));
  categoryTable_->Close();

  db.SetPassword(settings.Password);
  createTable(FlashItemSchema());

  db.SetPassword(settings.Password);
  createTable(OptionsSchema());
  Bind(*optionsTable_, settings, kOptionsTableName);
  optionsTable_->Close();
  optionsTable_->Open();
  optionsTable_->AppendRecord(Values(DefaultOptionsRow()));
  optionsTable_->Close();
}

bool TAppDao::CreateCollectionDatabase(const TCollectionSettings& settings) {
  CreateComponents();
  bool created = false;
  try {
    CreateTables(settings);
    created = true;
  } catch (...) {
    // A half-made file would be taken for a collection at the next start: nothing of it stays.
    // Whatever fails on the way out is dropped too; the missing file speaks at the opens.
    try {
      categoryTable_->Close();
      optionsTable_->Close();
    } catch (...) {
    }
    try {
      appDatabase_->SetConnected(false);
    } catch (...) {
    }
    try {
      if (fs_.FileExists(settings.DatabasePath)) fs_.DeleteFile(settings.DatabasePath);
    } catch (...) {
    }
    return false;
  }
  appDatabase_->SetConnected(false);
  return created;
}

}  // namespace store
