// TTinySession groups database components by name, carries the lock settings
// of their files and makes temporary databases for datasets that name one
// nobody created; TTinySessionList is the process's list of sessions, made
// with the default session "Default" when the engine is first used. Sessions,
// the list and automatic session numbers are guarded by one process-wide
// critical section; each session and its databases are used on one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/Component.h"
#include "platform/Services.h"

namespace engine {

class TTinyDatabase;
class TTDBDataSet;
class TTDEDataSet;

class TTinySession : public framework::TComponent {
 public:
  explicit TTinySession(framework::TComponent* owner);
  ~TTinySession() override;

  const char* ClassName() const override { return "TTinySession"; }

  bool Active() const { return active_; }
  void SetActive(bool value);
  const std::string& SessionName() const { return sessionName_; }
  void SetSessionName(const std::string& name);
  bool AutoSessionName() const { return autoSessionName_; }
  void SetAutoSessionName(bool value);
  bool KeepConnections() const { return keepConnections_; }
  void SetKeepConnections(bool value) { keepConnections_ = value; }
  bool SQLHourGlass() const { return sqlHourGlass_; }
  void SetSQLHourGlass(bool value) { sqlHourGlass_ = value; }
  // Failed attempts of a file lock before it gives up (0: for ever); negative
  // values are stored as 0.
  int32_t LockRetryCount() const { return lockRetryCount_; }
  void SetLockRetryCount(int32_t value) { lockRetryCount_ = value < 0 ? 0 : value; }
  // Milliseconds between attempts; negative values are stored as 0.
  int32_t LockWaitTime() const { return lockWaitTime_; }
  void SetLockWaitTime(int32_t value) { lockWaitTime_ = value < 0 ? 0 : value; }
  framework::TNotifyEvent OnStartup;
  // Passwords tried, in order, before the login prompt.
  std::vector<std::string>& Passwords() { return passwords_; }

  bool IsDefault() const { return isDefault_; }
  int32_t AutoSessionNumber() const { return autoSessionNumber_; }
  int32_t DatabaseCount() const { return static_cast<int32_t>(databases_.size()); }
  TTinyDatabase* Databases(int32_t i) const { return databases_.at(static_cast<size_t>(i)); }

  // The first database named name (case ignored); an unnamed one only when
  // it is temporary. Null when none.
  TTinyDatabase* FindDatabase(const std::string& name) const;
  // The database named name, made as a temporary one owned by the session when
  // there is none (taking dataSet's medium when given), connected; countUse
  // counts one more use.
  TTinyDatabase* OpenDatabase(const std::string& name, bool countUse = true,
                              TTDEDataSet* dataSet = nullptr);
  // Ends one use; the last use of a database without KeepConnection frees a
  // temporary one and disconnects any other.
  void CloseDatabase(TTinyDatabase* database);
  // "不能在一个活动的会话上执行此操作" when active.
  void CheckInactive() const;

  void LockSession();
  void UnlockSession();

  void SetName(std::string name) override;
  void Loaded() override;

 protected:
  void Notification(framework::TComponent& component, framework::TOperation operation) override;

 private:
  friend class TTinyDatabase;
  friend class TTinySessionList;
  void AddDatabase(TTinyDatabase* database);
  void RemoveDatabase(TTinyDatabase* database);
  void SetSessionNameInternal(const std::string& name);
  void MakeAutoSessionName();
  void UpdateAutoSessionName();
  void CheckOwnerSessions(bool checkOwnAuto);
  void DoActivate();

  bool active_ = false;
  bool streamedActive_ = false;
  bool autoSessionName_ = false;
  bool keepConnections_ = false;
  bool sqlHourGlass_ = true;
  bool isDefault_ = false;
  bool settingName_ = false;
  int32_t lockRetryCount_ = 20;
  int32_t lockWaitTime_ = 100;
  int32_t autoSessionNumber_ = -1;
  int32_t lockCount_ = 0;
  std::string sessionName_;
  std::vector<std::string> passwords_;
  std::vector<TTinyDatabase*> databases_;  // not owned
};

// The password prompt of a database login: the file name in, the password
// out, false when the user cancels.
class TTinyDBLoginPrompt {
 public:
  virtual ~TTinyDBLoginPrompt() = default;
  virtual bool Execute(const std::string& fileName, std::string& password) = 0;
};

class TTinySessionList {
 public:
  TTinySessionList();
  ~TTinySessionList();
  TTinySessionList(const TTinySessionList&) = delete;
  TTinySessionList& operator=(const TTinySessionList&) = delete;

  int32_t Count() const;
  TTinySession* Sessions(int32_t i) const;
  void AddSession(TTinySession* session);
  void RemoveSession(TTinySession* session);
  // Frees every session, last first.
  void CloseAll();
  // The empty name gives the default session; else the session of that name
  // (case ignored), null when none.
  TTinySession* FindSession(const std::string& name) const;
  // As FindSession; "无效的会话名称 %s" when none.
  TTinySession* GetSession(const std::string& name) const;

  // The process-wide critical section of sessions.
  std::recursive_mutex& CriticalSection() { return lock_; }
  // The lowest free automatic session number, now taken; and its release.
  int32_t TakeSessionNumber();
  void FreeSessionNumber(int32_t number);

  // The password prompt (not owned; null: a login that needs it is refused
  // with "拒绝访问").
  TTinyDBLoginPrompt* LoginPrompt() const { return loginPrompt_; }
  void SetLoginPrompt(TTinyDBLoginPrompt* prompt) { loginPrompt_ = prompt; }

  // The platform services database components open their files and make
  // their flush timers with (not owned, must outlive the databases); set once
  // where the process starts. Without them a database refuses to work.
  void SetServices(const platform::Services* services) { services_ = services; }
  const platform::Services* Services() const { return services_; }
  platform::FileSystem& FileSystem() const;
  platform::Timers& Timers() const;

 private:
  mutable std::recursive_mutex lock_;
  std::vector<TTinySession*> sessions_;
  std::vector<bool> sessionNumbers_;
  TTinyDBLoginPrompt* loginPrompt_ = nullptr;
  const platform::Services* services_ = nullptr;
};

// The process's session list and its default session, made on first use.
TTinySessionList& Sessions();
TTinySession& Session();

}  // namespace engine
