// The database component: connection, password check, creation calls, table
// objects and the flush timer.
#include "engine/TinyDatabase.h"

#include <algorithm>

#include "engine/DatabaseError.h"
#include "engine/EngineMessages.h"
#include "engine/TDBDataSet.h"
#include "engine/TDEDataSet.h"
#include "engine/TinySession.h"
#include "engine/TinyTableIO.h"
#include "framework/FieldDefs.h"

namespace engine {

// Ties one database file to its session, its table objects and the datasets that use it. Changes
// of connection state pass through SetConnected, which raises the events around DoConnect and
// DoDisconnect; DoConnect picks the session, opens the file object and builds one table object per
// stored name. Access to an encrypted file is settled separately: CheckCanAccess tries passwords
// until canAccess_ is set, and creating tables or indexes needs that first. Table objects hold a
// reference to the file object, so they are dropped before it. Most settings can change only while
// disconnected.
TTinyDatabase::TTinyDatabase(framework::TComponent* owner)
    : framework::TComponent(owner), tableDefs_(this) {
  TTinySession* session = dynamic_cast<TTinySession*>(owner);
  if (!session) session = &engine::Session();
  session_ = session;
  sessionName_ = session->SessionName();
  session->AddDatabase(this);
  flushTimer_ = new framework::TTimer(this, Sessions().Timers());
  flushTimer_->SetEnabled(false);
  flushTimer_->SetOnTimer([this](framework::TComponent&) { FlushTimerTick(); });
}

TTinyDatabase::~TTinyDatabase() {
  // Set before disconnecting so that BeforeDisconnect and AfterDisconnect handlers are not called
  // with a half-destroyed component.
  destroying_ = true;
  try {
    // An exception leaving a destructor would end the program, so a failing close is swallowed and
    // the session is still left below.
    SetConnected(false);
  } catch (...) {
  }
  if (session_) session_->RemoveDatabase(this);
  session_ = nullptr;
}

bool TTinyDatabase::Connected() const {
  return fileIO_ && fileIO_->IsOpen();
}

void TTinyDatabase::SetConnected(bool value) {
  // While properties are being loaded the file name or session may not be set yet, so the wish is
  // only remembered and Loaded carries it out.
  if (ComponentState() & framework::csLoading) {
    streamedConnected_ = value;
    return;
  }
  if (value == Connected()) return;
  if (value) {
    if (BeforeConnect) BeforeConnect(*this);
    DoConnect();
    SendConnectEvent(true);
    if (AfterConnect) AfterConnect(*this);
  } else {
    if (BeforeDisconnect && !destroying_) BeforeDisconnect(*this);
    // Datasets hear of a disconnect while the file is still open, but of a connect only after
    // DoConnect has succeeded.
    SendConnectEvent(false);
    DoDisconnect();
    if (AfterDisconnect && !destroying_) AfterDisconnect(*this);
  }
}

void TTinyDatabase::DoConnect() {
  if (databaseName_.empty() && !temporary_) DatabaseError(msg::kDatabaseNameMissing);
  TTinySession* named = Sessions().GetSession(sessionName_);
  // The session is looked up by name on each connect. Moving to another one means the database
  // name must be checked again, among that session's databases.
  if (named != session_) {
    if (session_) session_->RemoveDatabase(this);
    session_ = named;
    session_->AddDatabase(this);
    try {
      CheckDatabaseName();
    } catch (...) {
      // The name clashes in the new session, so it is given up; keeping it would leave two
      // databases there with the same name.
      databaseName_.clear();
      throw;
    }
  }
  session_->SetActive(true);

  if (!fileIO_) fileIO_ = std::make_unique<TTinyDBFileIO>(this, Sessions().FileSystem());
  try {
    fileIO_->Open(fileName_.empty() ? databaseName_ : fileName_, mediumType_, exclusive_,
                  readOnly_);
  } catch (...) {
    // Dropping the file object after a failed open keeps Connected() false and lets the next
    // attempt start with a fresh one.
    fileIO_.reset();
    throw;
  }
  // A missing or wrong password does not make the connect fail. The file stays open with
  // canAccess_ false, and CheckCanAccess deals with it when access is needed.
  canAccess_ = !fileIO_->Encrypted();
  if (fileIO_->Encrypted() && passwordSet_) canAccess_ = fileIO_->CheckPassword(password_);
  LoadTableIOs();
}

void TTinyDatabase::LoadTableIOs() {
  std::vector<std::string> names;
  fileIO_->GetTableNames(names);
  tableDefs_.Clear();
  for (size_t i = 0; i < names.size(); ++i) {
    TTinyTableDef& def = tableDefs_.Add();
    def.SetName(names[i]);
    // TableIdx is the table's position in the file's name list, and tableIOs_ is filled in that
    // same order.
    def.TableIdx = static_cast<int32_t>(i);
  }
  tableIOs_.clear();
  for (const std::string& name : names) {
    auto table = std::make_unique<TTinyTableIO>(*fileIO_);
    table->SetTableName(name);
    tableIOs_.push_back(std::move(table));
  }
}

void TTinyDatabase::DoDisconnect() {
  if (!fileIO_) return;
  // Datasets close while the file and its table objects still exist.
  disconnecting_ = true;
  // If a dataset refuses to close, the flag is taken back and the exception passes on with the
  // file still open and its table objects intact.
  try {
    CloseDataSets();
  } catch (...) {
    disconnecting_ = false;
    throw;
  }
  disconnecting_ = false;
  fileIO_->Close();
  refCount_ = 0;
  canAccess_ = false;
  // The password is forgotten with the connection, so a later connect to an encrypted file has to
  // obtain it again.
  password_.clear();
  passwordSet_ = false;
  // The table objects were built on a reference to *fileIO_, so they must go before the reset
  // below.
  tableIOs_.clear();
  tableDefs_.Clear();
  fileIO_.reset();
}

void TTinyDatabase::SetPassword(const std::string& password) {
  password_ = password;
  passwordSet_ = true;
  if (Connected()) canAccess_ = fileIO_->CheckPassword(password);
}

// Tries the session's passwords first, then the one set by the caller, and asks through the login
// prompt only when the caller set none. Returns normally only with canAccess_ true.
void TTinyDatabase::CheckCanAccess() {
  if (canAccess_) return;
  // SetPassword overwrites both fields on each attempt, so the caller's values are saved here and
  // put back once the session's list is exhausted.
  const std::string callerPassword = password_;
  const bool callerSet = passwordSet_;
  const std::vector<std::string> none;
  for (const std::string& entry : session_ ? session_->Passwords() : none) {
    SetPassword(entry);
    if (canAccess_) return;
  }
  password_ = callerPassword;
  passwordSet_ = callerSet;
  if (passwordSet_) {
    SetPassword(password_);
    if (!canAccess_) DatabaseError(msg::kAccessDenied);
    return;
  }
  TTinyDBLoginPrompt* prompt = Sessions().LoginPrompt();
  if (!prompt) DatabaseError(msg::kAccessDenied);
  std::string entered;
  // A prompt that returns false ends in framework::Abort, not in the access-denied error that a
  // wrong password gives.
  if (!prompt->Execute(fileName_.empty() ? databaseName_ : fileName_, entered)) framework::Abort();
  SetPassword(entered);
  if (!canAccess_) DatabaseError(msg::kAccessDenied);
}

void TTinyDatabase::CheckReadOnly() {
  if (readOnly_ || (fileIO_ && fileIO_->FileIsReadOnly())) DatabaseError(msg::kReadOnlyDatabase);
}

// Works through a temporary file object, so this component's own connection and settings stay as
// they are. Passing this as the link sends coding progress to this component's handlers.
bool TTinyDatabase::CreateDatabase(const std::string& fileName, bool compressBlobs,
                                   uint8_t compressionLevel, const std::string& compressorName,
                                   bool encrypt, const std::string& cipherName,
                                   const std::string& password, bool verifyAfterWrite) {
  TTinyDBFileIO io(this, Sessions().FileSystem());
  return io.CreateDatabase(fileName, compressBlobs, compressionLevel, compressorName, encrypt,
                           cipherName, password, verifyAfterWrite);
}

bool TTinyDatabase::CreateTable(const std::string& tableName,
                                const std::vector<TFieldItem>& fields) {
  if (!Connected()) Open();
  CheckCanAccess();
  CheckReadOnly();
  // On failure nothing has been touched yet: definitions and table objects still match the file.
  if (!fileIO_->CreateTable(tableName, fields)) return false;
  std::vector<std::string> names;
  fileIO_->GetTableNames(names);
  tableDefs_.Clear();
  for (size_t i = 0; i < names.size(); ++i) {
    TTinyTableDef& def = tableDefs_.Add();
    def.SetName(names[i]);
    def.TableIdx = static_cast<int32_t>(i);
  }
  // Table objects already in use stay; the new table gets its own.
  auto table = std::make_unique<TTinyTableIO>(*fileIO_);
  // The name is read back from the file, taking the new table to be the last entry, because a name
  // field holds at most 32 characters and the stored text can be shorter than the one passed in.
  table->SetTableName(names.empty() ? tableName : names.back());
  tableIOs_.push_back(std::move(table));
  return true;
}

bool TTinyDatabase::CreateIndex(const std::string& tableName, const std::string& indexName,
                                TTDIndexOptions options,
                                const std::vector<std::string>& fieldNames) {
  if (!Connected()) Open();
  CheckCanAccess();
  CheckReadOnly();
  return fileIO_->CreateIndex(tableName, indexName, options, fieldNames);
}

void TTinyDatabase::GetTableNames(std::vector<std::string>& list) const {
  if (Connected()) fileIO_->GetTableNames(list);
}

// The pointer stays owned by tableIOs_. Adding tables does not move the object, but disconnecting
// destroys it.
TTinyTableIO* TTinyDatabase::FindTableIO(const std::string& name) const {
  for (const auto& table : tableIOs_)
    if (framework::SameText(table->TableName(), name)) return table.get();
  return nullptr;
}

void TTinyDatabase::FlushCache() {
  if (Connected()) fileIO_->Flush();
}

void TTinyDatabase::FlushTimerTick() {
  // A tick with no open file, or with nothing left to flush, does nothing, so the timer may keep
  // running across disconnects.
  if (fileIO_ && fileIO_->IsOpen() && !fileIO_->Flushed()) FlushCache();
}

void TTinyDatabase::CloseDataSets() {
  // Closing may take the dataset out of the list, so the last entry is read afresh each round
  // instead of using an iterator.
  while (!dataSets_.empty()) {
    TTDBDataSet* last = dataSets_.back();
    last->CloseByDatabase();
    // A dataset that did not unregister while closing is dropped here.
    if (!dataSets_.empty() && dataSets_.back() == last) dataSets_.pop_back();
  }
}

void TTinyDatabase::SendConnectEvent(bool connecting) {
  // Loops over a copy, since a dataset may register or unregister while handling the event. The
  // flag's address is valid only during the call.
  for (TTDBDataSet* ds : std::vector<TTDBDataSet*>(dataSets_))
    ds->DataEvent(framework::deConnectChange, &connecting);
}

TTDBDataSet* TTinyDatabase::GetDataSet(int32_t index) const {
  // An index out of range throws std::out_of_range; a negative one becomes a huge size_t and
  // throws too.
  return dataSets_.at(static_cast<size_t>(index));
}

int32_t TTinyDatabase::GetDataSetCount() const {
  return static_cast<int32_t>(dataSets_.size());
}

void TTinyDatabase::RegisterClient(framework::TComponent* client) {
  auto* ds = dynamic_cast<TTDBDataSet*>(client);
  // Components that are not datasets are ignored, and a second registration adds no second entry.
  if (ds && std::find(dataSets_.begin(), dataSets_.end(), ds) == dataSets_.end())
    dataSets_.push_back(ds);
}

void TTinyDatabase::UnRegisterClient(framework::TComponent* client) {
  auto* ds = dynamic_cast<TTDBDataSet*>(client);
  if (ds) dataSets_.erase(std::remove(dataSets_.begin(), dataSets_.end(), ds), dataSets_.end());
}

// --- settings

void TTinyDatabase::CheckInactive() {
  if (Connected()) DatabaseError(msg::kDatabaseOpen);
}

// Names must be unique within a session, ignoring case; an empty name never clashes.
void TTinyDatabase::CheckDatabaseName() {
  if (databaseName_.empty() || !session_) return;
  for (int32_t i = 0; i < session_->DatabaseCount(); ++i) {
    TTinyDatabase* other = session_->Databases(i);
    if (other == this || !framework::SameText(other->DatabaseName(), databaseName_)) continue;
    if (!other->Temporary() || other->RefCount() > 0)
      DatabaseErrorFmt(msg::kDuplicateDatabaseName, databaseName_);
    // The destructor removes the other database from the session's list, which shifts the indexes,
    // so the loop must end right after.
    delete other;  // a temporary database nobody uses gives way
    break;
  }
}

void TTinyDatabase::SetFileName(const std::string& value) {
  CheckInactive();
  fileName_ = value;
}

void TTinyDatabase::SetDatabaseName(const std::string& value) {
  CheckInactive();
  if (value == databaseName_) return;
  const std::string old = databaseName_;
  // Assigned before the check because CheckDatabaseName reads the field; a clash restores the old
  // name.
  databaseName_ = value;
  try {
    CheckDatabaseName();
  } catch (...) {
    databaseName_ = old;
    throw;
  }
}

void TTinyDatabase::SetMediumType(TTinyDBMediumType value) {
  CheckInactive();
  mediumType_ = value;
  for (TTDBDataSet* ds : dataSets_)
    if (auto* de = dynamic_cast<TTDEDataSet*>(ds)) de->StoreMediumType(value);
}

void TTinyDatabase::SetExclusive(bool value) {
  CheckInactive();
  exclusive_ = value;
}

void TTinyDatabase::SetReadOnly(bool value) {
  CheckInactive();
  readOnly_ = value;
}

void TTinyDatabase::SetSessionName(const std::string& value) {
  CheckInactive();
  sessionName_ = value;
  if (ComponentState() & framework::csLoading) return;
  CheckSessionName(false);
}

void TTinyDatabase::CheckSessionName(bool required) {
  TTinySession* named =
      required ? Sessions().GetSession(sessionName_) : Sessions().FindSession(sessionName_);
  // When no session of that name is found, the present one is kept.
  if (named && named != session_) SetSession(named);
  if (required && session_) session_->SetActive(true);
}

void TTinyDatabase::SetSession(TTinySession* session) {
  if (session_) session_->RemoveDatabase(this);
  session_ = session;
  if (session_) session_->AddDatabase(this);
}

void TTinyDatabase::SessionGone(TTinySession* session, TTinySession* fallback) {
  if (session != session_) return;
  // Cleared before SetSession, which would otherwise call RemoveDatabase on the session being
  // freed.
  session_ = nullptr;
  sessionName_.clear();
  if (fallback && fallback != session) SetSession(fallback);
}

void TTinyDatabase::SetKeepConnection(bool value) {
  if (keepConnection_ == value) return;
  keepConnection_ = value;
  // Without keepConnection_ nothing holds an unreferenced connection open, so it closes at once.
  if (!value && refCount_ == 0) Close();
}

void TTinyDatabase::SetAutoFlush(bool value) {
  if (autoFlush_ == value) return;
  autoFlush_ = value;
  // Negative intervals are raised to 0, since the cast would turn -1 into 4294967295 ms.
  if (value) flushTimer_->SetInterval(static_cast<uint32_t>(std::max(autoFlushInterval_, 0)));
  flushTimer_->SetEnabled(value);
}

void TTinyDatabase::SetAutoFlushInterval(int32_t value) {
  autoFlushInterval_ = value;
  // A stopped timer is left alone; SetAutoFlush hands it the stored interval when it starts it.
  if (flushTimer_->Enabled()) flushTimer_->SetInterval(static_cast<uint32_t>(std::max(value, 0)));
}

int32_t TTinyDatabase::LockRetryCount() const {
  // Without a session the values match the defaults in TTinyDatabaseLink.
  return session_ ? session_->LockRetryCount() : 20;
}

int32_t TTinyDatabase::LockWaitTime() const {
  return session_ ? session_->LockWaitTime() : 100;
}

void TTinyDatabase::CodingProgress(TCodingProgress kind, int32_t percent) {
  const TOnProgressEvent* handler = nullptr;
  switch (kind) {
    case TCodingProgress::cpCompress:
      handler = &OnCompressProgress;
      break;
    case TCodingProgress::cpUncompress:
      handler = &OnUncompressProgress;
      break;
    case TCodingProgress::cpEncrypt:
      handler = &OnEncryptProgress;
      break;
    case TCodingProgress::cpDecrypt:
      handler = &OnDecryptProgress;
      break;
  }
  if (handler && *handler) (*handler)(this, percent);
}

void TTinyDatabase::Loaded() {
  framework::TComponent::Loaded();
  // The connect resolves the session itself in DoConnect, so only the other branch has to look it
  // up.
  if (streamedConnected_)
    SetConnected(true);
  else
    CheckSessionName(false);
}

void TTinyDatabase::Notification(framework::TComponent& component,
                                 framework::TOperation operation) {
  framework::TComponent::Notification(component, operation);
}

}  // namespace engine
