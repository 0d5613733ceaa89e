// TTDBDataSet: a dataset bound by name to a database component of a session;
// opening it takes a use of that database (made on demand) and passes its
// password check, closing gives the use back. Used on one thread.
#pragma once

#include <string>

#include "framework/DataSet.h"

namespace engine {

class TTinyDatabase;
class TTinySession;

class TTDBDataSet : public framework::TDataSet {
 public:
  // Created with a TTinyDatabase as owner, it takes that database's names.
  explicit TTDBDataSet(framework::TComponent* owner);
  ~TTDBDataSet() override;

  const char* ClassName() const override { return "TTDBDataSet"; }

  const std::string& DatabaseName() const { return databaseName_; }
  // Requires a closed dataset that no database holds any more.
  virtual void SetDatabaseName(const std::string& value);
  const std::string& SessionName() const { return sessionName_; }
  void SetSessionName(const std::string& value);
  // The database in use while open, else null.
  TTinyDatabase* Database() const { return database_; }
  // The session named by SessionName ("无效的会话名称 %s" when none).
  TTinySession* DBSession() const;
  // Closes the dataset; its database calls it when disconnecting.
  virtual void CloseByDatabase();

 protected:
  void OpenCursor() override;
  void CloseCursor() override;
  // How this dataset's open asks the session for its database.
  virtual TTinyDatabase* AcquireDatabase(TTinySession& session);

 private:
  void ReleaseDatabase();

  std::string databaseName_;
  std::string sessionName_;
  TTinyDatabase* database_ = nullptr;
};

}  // namespace engine
