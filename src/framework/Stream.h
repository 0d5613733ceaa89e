// Byte streams the components read and write through: the abstract TStream with
// its positioned read/write contract, and the stream error for short transfers.
// A stream object is used from one thread at a time.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace framework {

// Raised when a stream cannot transfer the bytes asked for (a short read, a
// failed write, a seek outside the stream).
class EStreamError : public std::runtime_error {
 public:
  explicit EStreamError(const std::string& message) : std::runtime_error(message) {}
};

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
 public:
  virtual ~TStream() = default;

  // Reads up to count bytes at the current position and advances past them;
  // returns the number read (0 at the end).
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  // Writes count bytes at the current position (growing the stream when it
  // runs past the end) and advances; returns the number written.
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  // Moves the position; returns the new position. A negative result position
  // raises EStreamError; a position past the end is allowed.
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  // Cuts or extends the stream to newSize bytes (new bytes are zero).
  virtual void SetSize(int64_t newSize) = 0;
  virtual int64_t Size();

  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t position) { Seek(position, TSeekOrigin::soBeginning); }

  // Read or write exactly count bytes, raising EStreamError otherwise.
  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);

  // Copies count bytes from source's current position to this stream; with
  // count 0 the whole of source from its start. Returns the bytes copied.
  int64_t CopyFrom(TStream& source, int64_t count);

 protected:
  // The position a Seek from `current` moves to (Size() is asked only for
  // soEnd); raises EStreamError when it would be negative.
  int64_t SeekTarget(int64_t current, int64_t offset, TSeekOrigin origin);
};

}  // namespace framework
