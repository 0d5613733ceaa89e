// TAppDao: the engine components of the collection database (the database and its tables
// "category", "flash_item" and "options"), the creation of a missing "moviro.dat" with its
// schema and default rows, and the opening of the three tables for the module's life. Used on
// the thread that loads the module and, afterwards, on the user-interface thread.
#pragma once

#include <memory>
#include <string>

#include "platform/FileSystem.h"

namespace engine {
class TTinyDatabase;
class TTinyTable;
}  // namespace engine

namespace store {

// Where the collection database lies and the password every table is opened with.
struct TCollectionSettings {
  std::string DatabasePath;
  std::string Password;
};

class TAppDao {
 public:
  // fs is where the database file lives; not owned, must outlive this object.
  explicit TAppDao(platform::FileSystem& fs);
  // Frees the tables (closing them) and the database (disconnecting it).
  ~TAppDao();
  TAppDao(const TAppDao&) = delete;
  TAppDao& operator=(const TAppDao&) = delete;

  // Creates the components that do not exist yet, creates the file when it is missing, then
  // opens "category", "flash_item" and "options" with the password. Errors of the opens pass
  // on (a file whose creation failed is missing, so its opens fail).
  void InitDatabase(const TCollectionSettings& settings);
  // Writes a new file with the three tables, their indexes, the six default categories and
  // the options row. False, with no file left behind, when any step fails; never raises.
  bool CreateCollectionDatabase(const TCollectionSettings& settings);

  // Null before InitDatabase has created them.
  engine::TTinyDatabase* AppDatabase() const { return appDatabase_.get(); }
  engine::TTinyTable* CategoryTable() const { return categoryTable_.get(); }
  engine::TTinyTable* FlashItemTable() const { return flashItemTable_.get(); }
  engine::TTinyTable* OptionsTable() const { return optionsTable_.get(); }

 private:
  void CreateComponents();
  void CreateTables(const TCollectionSettings& settings);

  platform::FileSystem& fs_;
  std::unique_ptr<engine::TTinyDatabase> appDatabase_;
  std::unique_ptr<engine::TTinyTable> categoryTable_;
  std::unique_ptr<engine::TTinyTable> flashItemTable_;
  std::unique_ptr<engine::TTinyTable> optionsTable_;
};

}  // namespace store
