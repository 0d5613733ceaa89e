// TFileStream over the platform layer's files.
#include "framework/FileStream.h"

namespace framework {

// Reads and writes a platform file at explicit offsets, keeping the stream's position here. Read
// and Write start at that position and advance it only once the file call has succeeded, so a
// failed transfer leaves it unchanged. Seek changes just the number, without touching the file.
// Platform errors are caught around each file call and rethrown as stream errors.
TFileStream::TFileStream(platform::FileSystem& fs, const std::string& fileName, uint16_t mode)
    : fileName_(fileName) {
  using platform::FileAccess;
  using platform::FileDisposition;
  using platform::FileShare;
  // A sharing value only raises the mode: fmCreate with fmShareExclusive is 0xFF10, still at least
  // 0xFF00.
  const bool create = mode >= fmCreate;
  // The low bits of fmCreate equal fmOpenRead, so without the create test a new file would be
  // opened read-only. fmOpenWrite gets read access too.
  const FileAccess access =
      (create || (mode & 0x3) != fmOpenRead) ? FileAccess::kReadWrite : FileAccess::kRead;
  const FileShare share =
      (mode & 0xF0) == fmShareExclusive ? FileShare::kExclusive : FileShare::kShared;
  try {
    file_ = fs.Open(fileName, access, share,
                    create ? FileDisposition::kCreateAlways : FileDisposition::kOpenExisting);
  } catch (const platform::EOSError& e) {
    throw EFOpenError(e.what());
  }
}

TFileStream::~TFileStream() = default;

int64_t TFileStream::Read(void* buffer, int64_t count) {
  if (count <= 0) return 0;
  try {
    const auto n = static_cast<int64_t>(
        file_->ReadAt(static_cast<uint64_t>(position_), buffer, static_cast<size_t>(count)));
    position_ += n;
    return n;
  } catch (const platform::EOSError& e) {
    throw EStreamError(e.what());
  }
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  try {
    file_->WriteAt(static_cast<uint64_t>(position_), buffer, static_cast<size_t>(count));
  } catch (const platform::EOSError& e) {
    throw EStreamError(e.what());
  }
  position_ += count;
  return count;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  position_ = SeekTarget(position_, offset, origin);
  return position_;
}

void TFileStream::SetSize(int64_t newSize) {
  if (newSize < 0) throw EStreamError("Stream size error");
  try {
    file_->Truncate(static_cast<uint64_t>(newSize));
  } catch (const platform::EOSError& e) {
    throw EStreamError(e.what());
  }
  // A position beyond the new end is pulled back to it; growing the file leaves the position
  // alone.
  if (position_ > newSize) position_ = newSize;
}

int64_t TFileStream::Size() {
  try {
    return static_cast<int64_t>(file_->Size());
  } catch (const platform::EOSError& e) {
    throw EStreamError(e.what());
  }
}

}  // namespace framework
