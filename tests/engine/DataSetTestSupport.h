// Helpers for the dataset tests: a database file with a category-shaped table
// made through the database component, and a login prompt double.
#pragma once

#include <string>
#include <vector>

#include "TableTestSupport.h"
#include "engine/DatabaseError.h"
#include "engine/TinyDatabase.h"
#include "engine/TinySession.h"
#include "engine/TinyTable.h"
#include "platform/doubles/ManualTimers.h"
#include "platform/posix/PosixServices.h"

#include <gtest/gtest.h>

namespace dataset_test {

using table_test::kPassword;
using table_test::TempDir;

// The engine works on this system's files; its timers are driven by hand.
class EngineServices : public ::testing::Environment {
 public:
  void SetUp() override { engine::Sessions().SetServices(&services_); }
  void TearDown() override { engine::Sessions().SetServices(nullptr); }
  static platform::ManualTimers& Timers() {
    static platform::ManualTimers timers;
    return timers;
  }

 private:
  platform::Services services_ = platform::PosixServices(Timers());
};

inline ::testing::Environment* const kEngineServices =
    ::testing::AddGlobalTestEnvironment(new EngineServices);

// The 18 fields of the category table: id, parent_id, level, name, path,
// comment, four short texts, four integers, four Booleans.
inline std::vector<engine::TFieldItem> CategoryFields() {
  using engine::NewFieldItem;
  std::vector<engine::TFieldItem> f = {
      NewFieldItem("id", engine::ftLargeint),     NewFieldItem("parent_id", engine::ftLargeint),
      NewFieldItem("level", engine::ftLargeint),  NewFieldItem("name", engine::ftString, 64),
      NewFieldItem("path", engine::ftString, 64), NewFieldItem("comment", engine::ftString, 64)};
  for (int i = 1; i <= 4; ++i)
    f.push_back(NewFieldItem("ext_str_" + std::to_string(i), engine::ftString, 50));
  for (int i = 1; i <= 4; ++i)
    f.push_back(NewFieldItem("ext_int_" + std::to_string(i), engine::ftLargeint));
  for (int i = 1; i <= 4; ++i)
    f.push_back(NewFieldItem("ext_bool_" + std::to_string(i), engine::ftBoolean));
  return f;
}

// Creates path (Blowfish with the test password) with table "category" and its
// index "ById", through a database component of the default session that is
// freed afterwards.
inline void CreateCategoryDb(const std::string& path, bool encrypt = true) {
  engine::TTinyDatabase db(nullptr);
  if (!db.CreateDatabase(path, false, 1, "ZLIB", encrypt, "Blowfish", kPassword, false))
    std::abort();
  db.SetDatabaseName(path);
  db.SetPassword(kPassword);
  if (!db.CreateTable("category", CategoryFields())) std::abort();
  if (!db.CreateIndex("category", "ById", 0, {"id"})) std::abort();
  db.Close();
}

// A login prompt that answers with a fixed password, or cancels.
struct PromptDouble : engine::TTinyDBLoginPrompt {
  bool answer = true;
  std::string password = kPassword;
  int calls = 0;
  std::string lastFileName;
  bool Execute(const std::string& fileName, std::string& out) override {
    ++calls;
    lastFileName = fileName;
    if (answer) out = password;
    return answer;
  }
};

// Installs a prompt for the lifetime of the object.
class ScopedPrompt {
 public:
  explicit ScopedPrompt(engine::TTinyDBLoginPrompt* prompt)
      : old_(engine::Sessions().LoginPrompt()) {
    engine::Sessions().SetLoginPrompt(prompt);
  }
  ~ScopedPrompt() { engine::Sessions().SetLoginPrompt(old_); }

 private:
  engine::TTinyDBLoginPrompt* old_;
};

// Opens a table of path through the default session with the test password.
inline void OpenTable(engine::TTinyTable& t, const std::string& path,
                      const std::string& table = "category", const std::string& index = "") {
  t.SetDatabaseName(path);
  t.SetTableName(table);
  if (!index.empty()) t.SetIndexName(index);
  t.SetPassword(kPassword);
  t.Open();
}

inline void AppendCategory(engine::TTinyTable& t, int64_t id, const std::string& name,
                           int64_t parent = 0) {
  t.Append();
  t.FieldByName("id").SetAsLargeInt(id);
  t.FieldByName("parent_id").SetAsLargeInt(parent);
  t.FieldByName("name").SetAsString(name);
  t.Post();
}

// The ids of the view in cursor order.
inline std::vector<int64_t> Ids(engine::TTinyTable& t) {
  std::vector<int64_t> ids;
  for (t.First(); !t.Eof(); t.Next()) ids.push_back(t.FieldByName("id").AsLargeInt());
  return ids;
}

}  // namespace dataset_test
