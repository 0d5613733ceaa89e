// What a database file object needs from the database component it works for:
// the medium and sharing to open with, the lock settings of its session, and a
// place to report coding progress. The database component implements it; a
// file object without one uses the defaults below.
#pragma once

#include <cstdint>

#include "engine/TinyDBFormat.h"

namespace engine {

enum class TCodingProgress { cpCompress, cpUncompress, cpEncrypt, cpDecrypt };

class TTinyDatabaseLink {
 public:
  virtual ~TTinyDatabaseLink() = default;
  virtual TTinyDBMediumType MediumType() const { return mtDisk; }
  virtual bool Exclusive() const { return false; }
  // The session's lock settings: failed attempts allowed before giving up (0 =
  // wait for ever) and the pause between attempts in milliseconds.
  virtual int32_t LockRetryCount() const { return 20; }
  virtual int32_t LockWaitTime() const { return 100; }
  // Progress of a compression, decompression, encryption or decryption run by
  // the file object, in percent; the component passes it to its own handlers.
  virtual void CodingProgress(TCodingProgress kind, int32_t percent) {
    (void)kind;
    (void)percent;
  }
};

}  // namespace engine
