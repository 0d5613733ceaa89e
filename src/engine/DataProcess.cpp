// Algorithm registries, stream encryption and the compression and encryption
// managers.
#include "engine/DataProcess.h"

#include <cfenv>
#include <cmath>
#include <mutex>

#include "engine/Compress_Zlib.h"
#include "engine/DatabaseError.h"
#include "engine/EncAlgo.h"
#include "engine/EngineMessages.h"
#include "engine/TinyDBFileIO.h"
#include "engine/TinySession.h"
#include "platform/Collation.h"

namespace engine {
namespace {

// Names the compression and encryption algorithms in two process-wide lists and runs the chosen
// one for a database. A manager looks a name up in a copy of its list, creates the algorithm
// through the class's Create, and routes its progress to the database of the file object. Coding
// calls then go to that object. The encryption manager also resets the cipher after each one, so
// mode and key must be set after the algorithm is selected and hold until another class is
// selected.
void AddTo(TAlgoRegistry& list, const TDataProcessAlgoClass& cls, std::string_view name) {
  for (auto& entry : list) {
    if (entry.second == &cls) {
      entry.first = std::string(name);
      return;
    }
  }
  list.emplace_back(std::string(name), &cls);
}

// Both registries, filled with the built-in algorithms on first use: the
// compressor first, then the ciphers in the order their modules start.
struct Registries {
  // Guards both lists. The constructor needs no lock, because the function-local static in Regs is
  // initialised by one thread while others wait.
  std::mutex mutex;
  TAlgoRegistry compress;
  TAlgoRegistry encrypt;
  Registries() {
    AddTo(compress, TCompAlgo_Zlib::Class(), "ZLIB");
    AddTo(encrypt, TEncAlgo_Gost::Class(), "Gost");
    AddTo(encrypt, TEncAlgo_Twofish::Class(), "Twofish");
    AddTo(encrypt, TEncAlgo_Blowfish::Class(), "Blowfish");
  }
};

Registries& Regs() {
  static Registries registries;
  return registries;
}

// The result is an index into the list passed in. Callers pass a snapshot, so it must be used with
// that same copy, as Select does.
int32_t Find(const TAlgoRegistry& list, std::string_view name) {
  const platform::Collation& collation = Sessions().Collation();
  for (size_t i = 0; i < list.size(); ++i)
    if (collation.Compare(list[i].first, name, true) == 0) return static_cast<int32_t>(i);
  return -1;
}

void Forward(TTinyDBFileIO* fileIO, TCodingProgress kind, int32_t percent) {
  if (fileIO != nullptr && fileIO->Database() != nullptr)
    fileIO->Database()->CodingProgress(kind, percent);
}

}  // namespace

void TDataProcessAlgo::DoEncodeProgress(int32_t percent) {
  if (OnEncodeProgress) OnEncodeProgress(owner_, percent);
}

void TDataProcessAlgo::DoDecodeProgress(int32_t percent) {
  if (OnDecodeProgress) OnDecodeProgress(owner_, percent);
}

void TEncryptAlgo::EncodeStream(TStream& source, TStream& dest, int64_t size) {
  CodeStream(source, dest, true, size);
}

void TEncryptAlgo::DecodeStream(TStream& source, TStream& dest, int64_t size) {
  CodeStream(source, dest, false, size);
}

// A size of 0 or more codes from the source's current position; only a negative size rewinds. For
// 10000 bytes the full pieces are 4096, 4096 and 1808 bytes, and the progress runs 0, 41, 82, 100
// and then 0 again.
void TEncryptAlgo::CodeStream(TStream& source, TStream& dest, bool encode, int64_t size) {
  if (size < 0) {
    size = source.Size();
    source.SetPosition(0);
  }
  const int64_t total = size;
  DoProgress(0, total, encode);
  try {
    uint8_t piece[kPieceSize] = {};
    // Read and write positions are kept apart and set before each access, because source and dest
    // may be one stream with a single position.
    int64_t r = source.Position();
    int64_t w = dest.Position();
    while (size > 0) {
      source.SetPosition(r);
      const int64_t c = source.Read(piece, std::min<int64_t>(size, kPieceSize));
      r = source.Position();
      if (c <= 0) break;
      if (encode)
        EncodeBuffer(piece, piece, static_cast<int32_t>(c));
      else
        DecodeBuffer(piece, piece, static_cast<int32_t>(c));
      dest.SetPosition(w);
      dest.WriteBuffer(piece, c);
      w = dest.Position();
      DoProgress(total - size + c, total, encode);
      size -= c;
    }
  } catch (...) {
    // A total of 0 makes DoProgress report 0 percent, so the handler gets a closing 0 after a
    // failure as well as after success.
    DoProgress(0, 0, encode);
    throw;
  }
  DoProgress(0, 0, encode);
}

// Reset comes after each unit, not before, so the first one starts from whatever state the cipher
// is in. If a unit throws, its Reset is skipped here and left to the manager.
void TEncryptAlgo::DecodeBuffers(const kit::TCodingUnit* units, int32_t count) {
  for (int32_t k = 0; k < count; ++k) {
    DecodeBuffer(units[k].Source, units[k].Dest, units[k].Size);
    Reset();
  }
}

void TEncryptAlgo::EncodeBuffers(const kit::TCodingUnit* units, int32_t count) {
  for (int32_t k = 0; k < count; ++k) {
    EncodeBuffer(units[k].Source, units[k].Dest, units[k].Size);
    Reset();
  }
}

// Half to even means 1 of 8 (12.5) gives 12, while 3 of 8 (37.5) gives 38.
void TEncryptAlgo::DoProgress(int64_t current, int64_t total, bool encode) {
  int32_t percent = 0;
  if (total != 0) {
    // Rounds half to even, as the default floating-point rounding mode does.
    percent = static_cast<int32_t>(
        std::nearbyint(static_cast<double>(current) / static_cast<double>(total) * 100.0));
  }
  if (encode)
    DoEncodeProgress(percent);
  else
    DoDecodeProgress(percent);
}

void AddCompressAlgo(const TDataProcessAlgoClass& cls, std::string_view name) {
  Registries& r = Regs();
  std::lock_guard<std::mutex> guard(r.mutex);
  AddTo(r.compress, cls, name);
}

void AddEncryptAlgo(const TDataProcessAlgoClass& cls, std::string_view name) {
  Registries& r = Regs();
  std::lock_guard<std::mutex> guard(r.mutex);
  AddTo(r.encrypt, cls, name);
}

// The copy is made while the lock is held, so callers can search it without locking. The class
// pointers in it are shared, not copied.
TAlgoRegistry CompressAlgoList() {
  Registries& r = Regs();
  std::lock_guard<std::mutex> guard(r.mutex);
  return r.compress;
}

TAlgoRegistry EncryptAlgoList() {
  Registries& r = Regs();
  std::lock_guard<std::mutex> guard(r.mutex);
  return r.encrypt;
}

void TDataProcessMgr::EncodeStream(TStream& source, TStream& dest, int64_t size) {
  CheckAlgo().EncodeStream(source, dest, size);
}

void TDataProcessMgr::DecodeStream(TStream& source, TStream& dest, int64_t size) {
  CheckAlgo().DecodeStream(source, dest, size);
}

// The dereference relies on DatabaseError not returning.
TDataProcessAlgo& TDataProcessMgr::CheckAlgo() const {
  if (!algo_) DatabaseError(msg::kNoAlgo);
  return *algo_;
}

void TDataProcessMgr::Select(const TAlgoRegistry& registry, std::string_view name,
                             std::string_view notFound) {
  const int32_t p = Find(registry, name);
  if (p < 0) DatabaseErrorFmt(notFound, name);
  const TDataProcessAlgoClass* cls = registry[static_cast<size_t>(p)].second;
  // Classes are compared by address, so a second name for the same class also keeps the object and
  // its key.
  if (algo_ && &algo_->ClassType() == cls) return;
  // The old algorithm is destroyed before the new one exists, so if Create throws, the manager is
  // left with none. An unknown name has already failed above, with the old one intact.
  algo_.reset();
  algo_ = cls->Create(fileIO_);
  if (fileIO_ != nullptr) ConnectProgress(*algo_);
}

int32_t TCompressMgr::FindAlgo(std::string_view name) {
  return Find(CompressAlgoList(), name);
}

void TCompressMgr::SelectAlgo(std::string_view name) {
  Select(CompressAlgoList(), name, msg::kCompressNotFound);
}

// The handlers hold the bare file object pointer, so that object must outlive the algorithm.
// Forward drops the report when the file has no database.
void TCompressMgr::ConnectProgress(TDataProcessAlgo& algo) {
  TTinyDBFileIO* fileIO = FileIO();
  algo.OnEncodeProgress = [fileIO](void*, int32_t p) {
    Forward(fileIO, TCodingProgress::cpCompress, p);
  };
  algo.OnDecodeProgress = [fileIO](void*, int32_t p) {
    Forward(fileIO, TCodingProgress::cpUncompress, p);
  };
}

int32_t TEncryptMgr::FindAlgo(std::string_view name) {
  return Find(EncryptAlgoList(), name);
}

void TEncryptMgr::SelectAlgo(std::string_view name) {
  try {
    Select(EncryptAlgoList(), name, msg::kEncryptNotFound);
  } catch (...) {
    // Select may have destroyed the old algorithm before it failed. Looking it up again turns
    // cipher_ to null in that case instead of leaving it pointing at a deleted object.
    cipher_ = dynamic_cast<TEncryptAlgo*>(Algo());
    throw;
  }
  cipher_ = dynamic_cast<TEncryptAlgo*>(Algo());
}

void TEncryptMgr::ConnectProgress(TDataProcessAlgo& algo) {
  TTinyDBFileIO* fileIO = FileIO();
  algo.OnEncodeProgress = [fileIO](void*, int32_t p) {
    Forward(fileIO, TCodingProgress::cpEncrypt, p);
  };
  algo.OnDecodeProgress = [fileIO](void*, int32_t p) {
    Forward(fileIO, TCodingProgress::cpDecrypt, p);
  };
}

TEncryptAlgo& TEncryptMgr::Cipher() const {
  // A class registered for encryption that is no cipher cannot code buffers.
  if (cipher_ == nullptr) DatabaseError(msg::kNoAlgo);
  return *cipher_;
}

// Every coding call leaves the cipher at its initialisation vector, also when
// the call fails, so the next unit starts from the keyed state.
void TEncryptMgr::EncodeStream(TStream& source, TStream& dest, int64_t size) {
  // Fetched outside the try block: when no cipher is selected there is nothing to reset.
  TEncryptAlgo& cipher = Cipher();
  try {
    cipher.EncodeStream(source, dest, size);
  } catch (...) {
    cipher.Reset();
    throw;
  }
  cipher.Reset();
}

void TEncryptMgr::DecodeStream(TStream& source, TStream& dest, int64_t size) {
  TEncryptAlgo& cipher = Cipher();
  try {
    cipher.DecodeStream(source, dest, size);
  } catch (...) {
    cipher.Reset();
    throw;
  }
  cipher.Reset();
}

// Two calls do not continue each other: each starts from the initialisation vector. Data that must
// code as one run has to go through one call, or through EncodeStream, which resets only at its
// end.
void TEncryptMgr::EncodeBuffer(const void* source, void* dest, int32_t size) {
  TEncryptAlgo& cipher = Cipher();
  try {
    cipher.EncodeBuffer(source, dest, size);
  } catch (...) {
    cipher.Reset();
    throw;
  }
  cipher.Reset();
}

void TEncryptMgr::DecodeBuffer(const void* source, void* dest, int32_t size) {
  TEncryptAlgo& cipher = Cipher();
  try {
    cipher.DecodeBuffer(source, dest, size);
  } catch (...) {
    cipher.Reset();
    throw;
  }
  cipher.Reset();
}

void TEncryptMgr::SetMode(uint8_t mode) {
  Cipher().SetMode(mode);
}
void TEncryptMgr::InitKey(std::string_view text) {
  Cipher().InitKey(text);
}
// The base cipher already resets after each unit; the Reset here also covers a unit that throws
// and a cipher with its own DecodeBuffers.
void TEncryptMgr::DecodeBuffers(const kit::TCodingUnit* units, int32_t count) {
  TEncryptAlgo& cipher = Cipher();
  try {
    cipher.DecodeBuffers(units, count);
  } catch (...) {
    cipher.Reset();
    throw;
  }
  cipher.Reset();
}

void TEncryptMgr::EncodeBuffers(const kit::TCodingUnit* units, int32_t count) {
  TEncryptAlgo& cipher = Cipher();
  try {
    cipher.EncodeBuffers(units, count);
  } catch (...) {
    cipher.Reset();
    throw;
  }
  cipher.Reset();
}

void TEncryptMgr::Reset() {
  Cipher().Reset();
}

// Selection comes first because mode and key are set on the cipher object it creates. With a null
// file object no progress handlers are connected, and an unknown cipher name fails before the
// buffer is changed.
void EncryptWithPassword(void* buffer, int32_t size, std::string_view cipherName,
                         std::string_view password, uint8_t mode) {
  TEncryptMgr mgr(nullptr);
  mgr.SelectAlgo(cipherName);
  mgr.SetMode(mode);
  mgr.InitKey(password);
  mgr.EncodeBuffer(buffer, buffer, size);
}

}  // namespace engine
