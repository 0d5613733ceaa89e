// Binding a dataset to its database through the session.
#include "engine/TDBDataSet.h"

#include "engine/DatabaseError.h"
#include "engine/EngineMessages.h"
#include "engine/TinyDatabase.h"
#include "engine/TinySession.h"

namespace engine {

// Ties a dataset to a named database of a session while its cursor is open. OpenCursor resolves
// the session, obtains the database, registers as its client and passes the access check before
// the base class opens the cursor. CloseCursor runs the base close first and gives the database
// back last. The names can change only while the dataset is closed.
TTDBDataSet::TTDBDataSet(framework::TComponent* owner) : framework::TDataSet(owner) {
  if (auto* db = dynamic_cast<TTinyDatabase*>(owner)) {
    databaseName_ = db->DatabaseName();
    sessionName_ = db->SessionName();
  }
}

TTDBDataSet::~TTDBDataSet() = default;

void TTDBDataSet::SetDatabaseName(const std::string& value) {
  if (value == databaseName_) return;
  CheckInactive();
  if (database_) DatabaseError(msg::kDatabaseOpen);
  databaseName_ = value;
  DataEvent(framework::dePropertyChange);
}

void TTDBDataSet::SetSessionName(const std::string& value) {
  if (value == sessionName_) return;
  CheckInactive();
  sessionName_ = value;
  DataEvent(framework::dePropertyChange);
}

TTinySession* TTDBDataSet::DBSession() const {
  return Sessions().GetSession(sessionName_);
}

void TTDBDataSet::CloseByDatabase() {
  Close();
}

TTinyDatabase* TTDBDataSet::AcquireDatabase(TTinySession& session) {
  return session.OpenDatabase(databaseName_, true, nullptr);
}

void TTDBDataSet::OpenCursor() {
  // A database of this name in the default session moves to the named
  // session when that one has none.
  if (!sessionName_.empty() && !databaseName_.empty()) {
    TTinySession* named = Sessions().FindSession(sessionName_);
    if (named && !named->FindDatabase(databaseName_)) {
      TTinyDatabase* db = Session().FindDatabase(databaseName_);
      if (db && db->Session() != named) db->SetSessionName(sessionName_);
    }
  }
  database_ = AcquireDatabase(*DBSession());
  database_->RegisterClient(this);
  database_->CheckCanAccess();
  framework::TDataSet::OpenCursor();
}

void TTDBDataSet::CloseCursor() {
  // The use of the database is given back on both paths, and a failed close still reaches the
  // caller.
  try {
    framework::TDataSet::CloseCursor();
  } catch (...) {
    ReleaseDatabase();
    throw;
  }
  ReleaseDatabase();
}

void TTDBDataSet::ReleaseDatabase() {
  TTinyDatabase* db = database_;
  if (!db) return;
  // Cleared before the calls below, so that a nested call finds null and returns instead of giving
  // the use back twice.
  database_ = nullptr;
  db->UnRegisterClient(this);
  if (db->Session()) db->Session()->CloseDatabase(db);
}

}  // namespace engine
