// Block processing of stored data: the algorithm classes for compression and
// encryption, the two process-wide registries that name them, and the managers
// that hold one algorithm for one open database. The registries are filled once
// (on first use, in a fixed order) and only read afterwards; an algorithm or a
// manager object is used by one coding at a time (the file object's CodingLock).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/Stream.h"

namespace kit {
struct TCodingUnit;
}

namespace engine {

using framework::EStreamError;
using framework::TSeekOrigin;
using framework::TStream;

class TTinyDBFileIO;
class TDataProcessAlgo;

// Progress handler: Sender is the algorithm's owner (or the database component
// for forwarded events), Percent 0..100.
using TOnProgressEvent = std::function<void(void* sender, int32_t percent)>;

// Class-level data and the virtual constructor of an algorithm class.
struct TDataProcessAlgoClass {
  const char* ClassName;
  std::unique_ptr<TDataProcessAlgo> (*Create)(TTinyDBFileIO* owner);
};

class TDataProcessAlgo {
 public:
  explicit TDataProcessAlgo(TTinyDBFileIO* owner) : owner_(owner) {}
  virtual ~TDataProcessAlgo() = default;
  TDataProcessAlgo(const TDataProcessAlgo&) = delete;
  TDataProcessAlgo& operator=(const TDataProcessAlgo&) = delete;

  virtual const TDataProcessAlgoClass& ClassType() const = 0;

  // Code size bytes of source into dest (dest may be source: in place).
  virtual void EncodeStream(TStream& source, TStream& dest, int64_t size) = 0;
  virtual void DecodeStream(TStream& source, TStream& dest, int64_t size) = 0;

  TTinyDBFileIO* Owner() const { return owner_; }
  TOnProgressEvent OnEncodeProgress;
  TOnProgressEvent OnDecodeProgress;

 protected:
  void DoEncodeProgress(int32_t percent);
  void DoDecodeProgress(int32_t percent);

 private:
  TTinyDBFileIO* owner_;
};

class TCompressAlgo : public TDataProcessAlgo {
 public:
  using TDataProcessAlgo::TDataProcessAlgo;
  virtual void SetLevel(uint8_t level) { (void)level; }
  virtual uint8_t GetLevel() const { return 1; }
};

class TEncryptAlgo : public TDataProcessAlgo {
 public:
  using TDataProcessAlgo::TDataProcessAlgo;

  // Stream coding through one 4096-byte buffer, the cipher not reset between
  // pieces: a stream codes exactly as one continuous buffer. size < 0 codes
  // the whole of source from position 0.
  void EncodeStream(TStream& source, TStream& dest, int64_t size) override;
  void DecodeStream(TStream& source, TStream& dest, int64_t size) override;

  virtual void SetMode(uint8_t mode) { (void)mode; }
  virtual uint8_t GetMode() const { return 0; }
  virtual void InitKey(std::string_view text) = 0;
  virtual void Reset() {}
  // Code size bytes; source and dest may be the same memory; length kept.
  virtual void EncodeBuffer(const void* source, void* dest, int32_t size) = 0;
  virtual void DecodeBuffer(const void* source, void* dest, int32_t size) = 0;
  // Decodes count independent buffers, each as DecodeBuffer followed by Reset
  // would; the buffers must not overlap one another. The base version does just
  // that; a cipher that can work on several buffers at once overrides it.
  virtual void DecodeBuffers(const kit::TCodingUnit* units, int32_t count);
  // The same for encoding: each unit as EncodeBuffer followed by Reset would.
  virtual void EncodeBuffers(const kit::TCodingUnit* units, int32_t count);

 protected:
  static constexpr int32_t kPieceSize = 4096;
  void CodeStream(TStream& source, TStream& dest, bool encode, int64_t size);
  // Percent = Current / Total × 100 rounded half to even (0 when Total is 0).
  void DoProgress(int64_t current, int64_t total, bool encode);
};

// Registration: a class already listed takes the new name, otherwise the pair
// is appended. Lookup ignores case (locale-aware); the first match wins.
void AddCompressAlgo(const TDataProcessAlgoClass& cls, std::string_view name);
void AddEncryptAlgo(const TDataProcessAlgoClass& cls, std::string_view name);
using TAlgoRegistry = std::vector<std::pair<std::string, const TDataProcessAlgoClass*>>;
// Snapshots of the registries, built-in algorithms included.
TAlgoRegistry CompressAlgoList();
TAlgoRegistry EncryptAlgoList();

class TDataProcessMgr {
 public:
  explicit TDataProcessMgr(TTinyDBFileIO* fileIO) : fileIO_(fileIO) {}
  virtual ~TDataProcessMgr() = default;
  TDataProcessMgr(const TDataProcessMgr&) = delete;
  TDataProcessMgr& operator=(const TDataProcessMgr&) = delete;

  // Selects the algorithm registered under name (raising the manager's
  // not-found error otherwise, keeping the current one). Reselecting the class
  // in use keeps the object, its mode and its key.
  virtual void SelectAlgo(std::string_view name) = 0;
  virtual void EncodeStream(TStream& source, TStream& dest, int64_t size);
  virtual void DecodeStream(TStream& source, TStream& dest, int64_t size);

  TDataProcessAlgo* Algo() const { return algo_.get(); }
  TTinyDBFileIO* FileIO() const { return fileIO_; }

 protected:
  void Select(const TAlgoRegistry& registry, std::string_view name, std::string_view notFound);
  TDataProcessAlgo& CheckAlgo() const;
  virtual void ConnectProgress(TDataProcessAlgo& algo) = 0;

 private:
  TTinyDBFileIO* fileIO_;
  std::unique_ptr<TDataProcessAlgo> algo_;
};

class TCompressMgr : public TDataProcessMgr {
 public:
  using TDataProcessMgr::TDataProcessMgr;
  // Position of name in the compression registry, -1 if absent.
  static int32_t FindAlgo(std::string_view name);
  void SelectAlgo(std::string_view name) override;

 protected:
  void ConnectProgress(TDataProcessAlgo& algo) override;
};

// After every coding call the cipher is reset to its initialisation vector, so
// each call codes an independent unit.
class TEncryptMgr : public TDataProcessMgr {
 public:
  using TDataProcessMgr::TDataProcessMgr;
  static int32_t FindAlgo(std::string_view name);
  void SelectAlgo(std::string_view name) override;
  void EncodeStream(TStream& source, TStream& dest, int64_t size) override;
  void DecodeStream(TStream& source, TStream& dest, int64_t size) override;
  void EncodeBuffer(const void* source, void* dest, int32_t size);
  void DecodeBuffer(const void* source, void* dest, int32_t size);
  // count independent units in one call, each coded as by DecodeBuffer.
  void DecodeBuffers(const kit::TCodingUnit* units, int32_t count);
  // count independent units in one call, each coded as by EncodeBuffer.
  void EncodeBuffers(const kit::TCodingUnit* units, int32_t count);
  void SetMode(uint8_t mode);
  void InitKey(std::string_view text);
  void Reset();

 protected:
  void ConnectProgress(TDataProcessAlgo& algo) override;

 private:
  TEncryptAlgo& Cipher() const;

  // The selected algorithm as a cipher (null when none is selected or it is no
  // cipher), found once per selection rather than on every coding call.
  TEncryptAlgo* cipher_ = nullptr;
};

// Enciphers size bytes of buffer in place with a fresh manager set to
// cipherName, mode and password.
void EncryptWithPassword(void* buffer, int32_t size, std::string_view cipherName,
                         std::string_view password, uint8_t mode);

}  // namespace engine
