// Sessions and the session list.
#include "engine/TinySession.h"

#include <algorithm>

#include "engine/DatabaseError.h"
#include "engine/EngineMessages.h"
#include "engine/TDBDataSet.h"
#include "engine/TDEDataSet.h"
#include "engine/TinyDatabase.h"
#include "framework/FieldDefs.h"

namespace engine {

namespace {

// Set inside Sessions() before its static is finished, so that the default session's constructor
// can already reach the list through List(). Calling Sessions() from there would re-enter the
// initialization of that static, which C++ leaves undefined.
TTinySessionList* gSessions = nullptr;

TTinySessionList& List() {
  return gSessions ? *gSessions : Sessions();
}

}  // namespace

// --- TTinySession

TTinySession::TTinySession(framework::TComponent* owner) : framework::TComponent(owner) {
  // Comes before AddSession because it may throw: the destructor does not run for a half-built
  // object, so a session listed earlier would stay in the list as a dangling pointer.
  CheckOwnerSessions(false);
  List().AddSession(this);
}

// Errors while closing are swallowed, since a destructor must not throw. RemoveSession comes
// before the search for the default session so that the search cannot return the one being
// destroyed. The loops run over copies of databases_ because databases leave that list as they go.
TTinySession::~TTinySession() {
  try {
    SetActive(false);
  } catch (...) {
  }
  // Databases this session owns go now, while it can still take them off its list.
  for (TTinyDatabase* db : std::vector<TTinyDatabase*>(databases_))
    if (db->Owner() == this) delete db;
  if (autoSessionNumber_ >= 0) List().FreeSessionNumber(autoSessionNumber_);
  List().RemoveSession(this);
  // Databases the session does not own go to the default session (to none
  // when that is the one going).
  TTinySession* fallback = List().FindSession("");
  for (TTinyDatabase* db : std::vector<TTinyDatabase*>(databases_))
    if (db->Owner() != this) db->SessionGone(this, fallback);
}

// Keeps an automatically named session the only session under its owner. With checkOwnAuto false a
// sibling is refused only if it is auto-named; with true, used when this session is about to
// become auto-named, one sibling is enough. A session without an owner passes.
void TTinySession::CheckOwnerSessions(bool checkOwnAuto) {
  if (!Owner()) return;
  for (int i = 0; i < Owner()->ComponentCount(); ++i) {
    auto* other = dynamic_cast<TTinySession*>(&Owner()->Components(i));
    if (!other || other == this) continue;
    if (other->AutoSessionName())
      DatabaseErrorFmt(msg::kAutoSessionNameOther, other->SessionName());
    if (checkOwnAuto) DatabaseError(msg::kAutoSessionNameTwice);
  }
}

void TTinySession::SetActive(bool value) {
  if (ComponentState() & framework::csLoading) {
    streamedActive_ = value;
    return;
  }
  if (active_ == value) return;
  std::lock_guard<std::recursive_mutex> guard(List().CriticalSection());
  if (value) {
    DoActivate();
  } else {
    // Goes backwards and tests i again because closing one database may take others off the list.
    // With three databases, if the step at i = 2 removes two of them, i = 1 is skipped and i = 0
    // is still handled.
    for (int32_t i = DatabaseCount() - 1; i >= 0; --i) {
      if (i >= DatabaseCount()) continue;
      TTinyDatabase* db = databases_[static_cast<size_t>(i)];
      if (db->Temporary())
        delete db;
      else
        db->Close();
    }
    active_ = false;
  }
}

void TTinySession::DoActivate() {
  // The handler runs while active_ is still false, so it can set the session name that the next
  // line demands. The default session is activated before another one; isDefault_ stops it from
  // activating itself without end.
  if (OnStartup) OnStartup(*this);
  if (sessionName_.empty()) DatabaseError(msg::kSessionNameMissing);
  if (!isDefault_) Session().SetActive(true);
  active_ = true;
}

void TTinySession::SetSessionName(const std::string& name) {
  if (autoSessionName_ && !settingName_) DatabaseError(msg::kAutoSessionNameSet);
  CheckInactive();
  // An empty name skips the search, which would take it as a request for the default session and
  // report a duplicate. A session may stay unnamed until DoActivate.
  if (!name.empty()) {
    TTinySession* other = List().FindSession(name);
    if (other && other != this) DatabaseErrorFmt(msg::kDuplicateSessionName, name);
  }
  sessionName_ = name;
}

void TTinySession::SetSessionNameInternal(const std::string& name) {
  settingName_ = true;
  try {
    SetSessionName(name);
  } catch (...) {
    settingName_ = false;
    throw;
  }
  settingName_ = false;
}

void TTinySession::SetAutoSessionName(bool value) {
  if (value == autoSessionName_) return;
  if (value) {
    CheckInactive();
    CheckOwnerSessions(true);
    {
      std::lock_guard<std::recursive_mutex> guard(List().CriticalSection());
      autoSessionNumber_ = List().TakeSessionNumber();
    }
    autoSessionName_ = true;
    MakeAutoSessionName();
  } else {
    if (autoSessionNumber_ >= 0) List().FreeSessionNumber(autoSessionNumber_);
    autoSessionNumber_ = -1;
    autoSessionName_ = false;
  }
}

void TTinySession::MakeAutoSessionName() {
  // Numbers count from 0 but show from 1: a component named Main with number 0 becomes "Main_1".
  // The internal setter raises settingName_, without which SetSessionName refuses to rename an
  // auto-named session.
  SetSessionNameInternal(Name() + "_" + std::to_string(autoSessionNumber_ + 1));
  UpdateAutoSessionName();
}

void TTinySession::UpdateAutoSessionName() {
  if (!Owner()) return;
  for (int i = 0; i < Owner()->ComponentCount(); ++i) {
    framework::TComponent& c = Owner()->Components(i);
    if (auto* ds = dynamic_cast<TTDBDataSet*>(&c)) {
      if (!framework::SameText(ds->SessionName(), sessionName_) && !ds->Active())
        ds->SetSessionName(sessionName_);
    } else if (auto* db = dynamic_cast<TTinyDatabase*>(&c)) {
      if (!framework::SameText(db->SessionName(), sessionName_) && !db->Connected())
        db->SetSessionName(sessionName_);
    }
  }
}

void TTinySession::SetName(std::string name) {
  framework::TComponent::SetName(std::move(name));
  if (autoSessionName_) MakeAutoSessionName();
}

void TTinySession::Loaded() {
  framework::TComponent::Loaded();
  if (autoSessionName_) UpdateAutoSessionName();
  if (streamedActive_) SetActive(true);
}

void TTinySession::Notification(framework::TComponent& component, framework::TOperation operation) {
  framework::TComponent::Notification(component, operation);
  if (operation != framework::TOperation::opInsert || !autoSessionName_) return;
  if (auto* ds = dynamic_cast<TTDBDataSet*>(&component)) {
    if (!ds->Active()) ds->SetSessionName(sessionName_);
  } else if (auto* db = dynamic_cast<TTinyDatabase*>(&component)) {
    if (!db->Connected()) db->SetSessionName(sessionName_);
  }
}

void TTinySession::AddDatabase(TTinyDatabase* database) {
  if (std::find(databases_.begin(), databases_.end(), database) == databases_.end())
    databases_.push_back(database);
}

void TTinySession::RemoveDatabase(TTinyDatabase* database) {
  databases_.erase(std::remove(databases_.begin(), databases_.end(), database), databases_.end());
}

TTinyDatabase* TTinySession::FindDatabase(const std::string& name) const {
  for (TTinyDatabase* db : databases_) {
    // Unnamed databases are passed over unless temporary, so an empty name can find only an
    // unnamed temporary one.
    if (db->DatabaseName().empty() && !db->Temporary()) continue;
    if (framework::SameText(db->DatabaseName(), name)) return db;
  }
  return nullptr;
}

void TTinySession::LockSession() {
  // Only the outermost call takes the process-wide lock; nested calls just count. The count is
  // raised before activation so that a nested lock from OnStartup is balanced, and a failed
  // activation undoes both steps. lockCount_ is read before the lock is held, which relies on each
  // session being used on one thread.
  if (lockCount_ == 0) {
    List().CriticalSection().lock();
    ++lockCount_;
    try {
      if (!active_) SetActive(true);
    } catch (...) {
      --lockCount_;
      List().CriticalSection().unlock();
      throw;
    }
  } else {
    ++lockCount_;
  }
}

void TTinySession::UnlockSession() {
  if (lockCount_ == 0) return;
  if (--lockCount_ == 0) List().CriticalSection().unlock();
}

TTinyDatabase* TTinySession::OpenDatabase(const std::string& name, bool countUse,
                                          TTDEDataSet* dataSet) {
  LockSession();
  struct Unlock {
    TTinySession* s;
    ~Unlock() { s->UnlockSession(); }
  } unlock{this};
  TTinyDatabase* db = FindDatabase(name);
  const bool made = db == nullptr;
  if (made) {
    db = new TTinyDatabase(this);
    try {
      if (dataSet) db->SetMediumType(dataSet->MediumType());
      db->SetDatabaseName(name);
      db->SetKeepConnection(keepConnections_);
      db->SetTemporary(true);
    } catch (...) {
      delete db;
      throw;
    }
  }
  try {
    db->Open();
  } catch (...) {
    if (made) delete db;
    throw;
  }
  // Counted only after Open succeeds, so a failed open leaves no use behind; on failure a database
  // made here is deleted while one that was found stays.
  if (countUse) ++db->refCount_;
  return db;
}

void TTinySession::CloseDatabase(TTinyDatabase* database) {
  if (!database) return;
  // A database with two uses drops to one and stays open. The count stops at 0, so a database
  // opened without counting can be closed too. disconnecting_ and destroying_ keep a call made
  // during a disconnect or destruction from closing or deleting it again.
  if (database->refCount_ > 0) --database->refCount_;
  if (database->refCount_ != 0 || database->KeepConnection() || database->disconnecting_) return;
  if (database->Temporary()) {
    if (!database->destroying_) delete database;
  } else {
    database->Close();
  }
}

void TTinySession::CheckInactive() const {
  if (active_) DatabaseError(msg::kSessionActive);
}

// --- TTinySessionList

TTinySessionList::TTinySessionList() = default;

TTinySessionList::~TTinySessionList() {
  CloseAll();
  if (gSessions == this) gSessions = nullptr;
}

int32_t TTinySessionList::Count() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return static_cast<int32_t>(sessions_.size());
}

TTinySession* TTinySessionList::Sessions(int32_t i) const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return sessions_.at(static_cast<size_t>(i));
}

void TTinySessionList::AddSession(TTinySession* session) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // Whichever session enters an empty list becomes the default; Sessions() relies on this for the
  // one it creates first.
  session->isDefault_ = sessions_.empty();
  sessions_.push_back(session);
}

void TTinySessionList::RemoveSession(TTinySession* session) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  sessions_.erase(std::remove(sessions_.begin(), sessions_.end(), session), sessions_.end());
}

void TTinySessionList::CloseAll() {
  for (;;) {
    TTinySession* last = nullptr;
    {
      std::lock_guard<std::recursive_mutex> guard(lock_);
      if (sessions_.empty()) return;
      last = sessions_.back();
    }
    // The session's destructor calls RemoveSession, and that is what shortens the list and ends
    // the loop. Going last first leaves the default session, at the front, until the end, so it
    // can take over databases meanwhile.
    delete last;
  }
}

TTinySession* TTinySessionList::FindSession(const std::string& name) const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (name.empty()) {
    for (TTinySession* s : sessions_)
      if (s->IsDefault()) return s;
    return nullptr;
  }
  for (TTinySession* s : sessions_)
    if (framework::SameText(s->SessionName(), name)) return s;
  return nullptr;
}

TTinySession* TTinySessionList::GetSession(const std::string& name) const {
  TTinySession* s = FindSession(name);
  if (!s) DatabaseErrorFmt(msg::kInvalidSessionName, name);
  return s;
}

int32_t TTinySessionList::TakeSessionNumber() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // With 0 and 1 taken and 0 freed again, the next caller gets 0; with none free the list grows.
  for (size_t i = 0; i < sessionNumbers_.size(); ++i) {
    if (!sessionNumbers_[i]) {
      sessionNumbers_[i] = true;
      return static_cast<int32_t>(i);
    }
  }
  sessionNumbers_.push_back(true);
  return static_cast<int32_t>(sessionNumbers_.size() - 1);
}

void TTinySessionList::FreeSessionNumber(int32_t number) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (number >= 0 && static_cast<size_t>(number) < sessionNumbers_.size())
    sessionNumbers_[static_cast<size_t>(number)] = false;
}

platform::FileSystem& TTinySessionList::FileSystem() const {
  if (!services_) DatabaseError(msg::kNoServices);
  return services_->Files;
}

platform::Timers& TTinySessionList::Timers() const {
  if (!services_) DatabaseError(msg::kNoServices);
  return services_->Timers;
}

TTinySessionList& Sessions() {
  static std::unique_ptr<TTinySessionList> list = [] {
    auto made = std::make_unique<TTinySessionList>();
    gSessions = made.get();
    auto* session = new TTinySession(nullptr);
    session->SetSessionName("Default");
    return made;
  }();
  return *list;
}

TTinySession& Session() {
  return *Sessions().FindSession("");
}

}  // namespace engine
