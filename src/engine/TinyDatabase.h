// TTinyDatabase: the component that stands for one database file. It connects
// through a TTinyDBFileIO, checks the password (with the session's passwords
// and the login prompt) before a table may be opened, creates databases,
// tables and indexes, keeps one TTinyTableIO per table, tracks the datasets
// using it and flushes the file on its timer. Used on one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/DataProcess.h"
#include "engine/TinyDBFileIO.h"
#include "engine/TinyDatabaseLink.h"
#include "engine/TinyDefs.h"
#include "framework/Component.h"
#include "framework/Timer.h"

namespace engine {

class TTinySession;
class TTinyTableIO;
class TTDBDataSet;

class TTinyDatabase : public framework::TComponent, public TTinyDatabaseLink {
 public:
  // Joins the owner when it is a TTinySession, else the default session.
  explicit TTinyDatabase(framework::TComponent* owner);
  ~TTinyDatabase() override;

  const char* ClassName() const override { return "TTinyDatabase"; }

  void Open() { SetConnected(true); }
  void Close() { SetConnected(false); }
  bool Connected() const;
  void SetConnected(bool value);

  const std::string& FileName() const { return fileName_; }
  void SetFileName(const std::string& value);
  const std::string& DatabaseName() const { return databaseName_; }
  void SetDatabaseName(const std::string& value);
  TTinyDBMediumType MediumType() const override { return mediumType_; }
  void SetMediumType(TTinyDBMediumType value);
  bool Exclusive() const override { return exclusive_; }
  void SetExclusive(bool value);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  bool KeepConnection() const { return keepConnection_; }
  void SetKeepConnection(bool value);
  const std::string& SessionName() const { return sessionName_; }
  void SetSessionName(const std::string& value);
  bool AutoFlush() const { return autoFlush_; }
  void SetAutoFlush(bool value);
  int32_t AutoFlushInterval() const { return autoFlushInterval_; }
  void SetAutoFlushInterval(int32_t value);
  // When set, every record write flushes the file's buffers at once.
  bool FlushOnWrite() const { return flushOnWrite_; }
  void SetFlushOnWrite(bool value) { flushOnWrite_ = value; }

  framework::TNotifyEvent BeforeConnect, BeforeDisconnect, AfterConnect, AfterDisconnect;
  TOnProgressEvent OnCompressProgress, OnUncompressProgress, OnEncryptProgress, OnDecryptProgress;
  TOnProgressEvent OnOperationProgress;  // reserved; never raised

  TTinyDBFileIO* FileIO() const { return fileIO_.get(); }
  TTinySession* Session() const { return session_; }
  int32_t RefCount() const { return refCount_; }
  bool Temporary() const { return temporary_; }
  void SetTemporary(bool value) { temporary_ = value; }
  bool CanAccess() const { return canAccess_; }
  bool PasswordSet() const { return passwordSet_; }
  TTinyTableDefs& TableDefs() { return tableDefs_; }
  int32_t TableIOCount() const { return static_cast<int32_t>(tableIOs_.size()); }
  TTinyTableIO& TableIOs(int32_t i) const { return *tableIOs_.at(static_cast<size_t>(i)); }
  // The table object named name (case ignored), null when none.
  TTinyTableIO* FindTableIO(const std::string& name) const;
  framework::TTimer* FlushTimer() const { return flushTimer_; }

  // Remembers the password; when connected, checks it at once (which also
  // keys the cipher).
  void SetPassword(const std::string& password);
  bool CreateDatabase(const std::string& fileName, bool compressBlobs = false,
                      uint8_t compressionLevel = 1, const std::string& compressorName = "ZLIB",
                      bool encrypt = false, const std::string& cipherName = "Blowfish",
                      const std::string& password = "", bool verifyAfterWrite = false);
  bool CreateTable(const std::string& tableName, const std::vector<TFieldItem>& fields);
  bool CreateIndex(const std::string& tableName, const std::string& indexName,
                   TTDIndexOptions options, const std::vector<std::string>& fieldNames);
  // The file's table names in table order; list untouched when disconnected.
  void GetTableNames(std::vector<std::string>& list) const;
  void FlushCache();
  void CloseDataSets();
  void SendConnectEvent(bool connecting);

  virtual void CheckCanAccess();
  virtual void CheckReadOnly();
  virtual TTDBDataSet* GetDataSet(int32_t index) const;
  virtual int32_t GetDataSetCount() const;
  virtual void RegisterClient(framework::TComponent* client);
  virtual void UnRegisterClient(framework::TComponent* client);

  // TTinyDatabaseLink
  int32_t LockRetryCount() const override;
  int32_t LockWaitTime() const override;
  void CodingProgress(TCodingProgress kind, int32_t percent) override;

  void Loaded() override;

 protected:
  virtual void DoConnect();
  virtual void DoDisconnect();
  void Notification(framework::TComponent& component, framework::TOperation operation) override;

 private:
  friend class TTinySession;
  void CheckInactive();
  void CheckDatabaseName();
  void CheckSessionName(bool required);
  void SetSession(TTinySession* session);
  void LoadTableIOs();
  void FlushTimerTick();
  // The session this database belonged to is being freed: join fallback (may be null).
  void SessionGone(TTinySession* session, TTinySession* fallback);

  std::unique_ptr<TTinyDBFileIO> fileIO_;
  TTinySession* session_ = nullptr;
  std::vector<TTDBDataSet*> dataSets_;
  std::vector<std::unique_ptr<TTinyTableIO>> tableIOs_;
  TTinyTableDefs tableDefs_;
  framework::TTimer* flushTimer_ = nullptr;  // owned as a component
  std::string fileName_;
  std::string databaseName_;
  std::string sessionName_;
  std::string password_;
  TTinyDBMediumType mediumType_ = mtDisk;
  bool exclusive_ = false;
  bool readOnly_ = false;
  bool keepConnection_ = false;
  bool autoFlush_ = false;
  bool flushOnWrite_ = false;
  bool temporary_ = false;
  bool streamedConnected_ = false;
  bool canAccess_ = false;
  bool passwordSet_ = false;
  bool disconnecting_ = false;
  bool destroying_ = false;
  int32_t autoFlushInterval_ = 60000;
  int32_t refCount_ = 0;
};

}  // namespace engine
