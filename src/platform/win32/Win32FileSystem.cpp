// The Win32 backend of the file services.
//
// Sharing modes are the system's own: an exclusive opener shares nothing, a shared opener
// shares reading and writing, so an exclusive opener refuses and is refused by every other
// one. CREATE_ALWAYS empties the file only after the sharing check has passed. Byte-range locks
// are LockFile/UnlockFile locks: they belong to the handle, so two handles in one process
// exclude each other as two processes do, and the system drops them when the handle closes.
#include <map>

#include "platform/FileSystem.h"
#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32Services.h"

namespace platform {
namespace {

using win32::ErrorText;
using win32::Widen;

// Carries out the file services through the wide Win32 calls. Opening a file yields a handle that
// the returned object owns until it is destroyed; reads and writes then name their own offset, so
// they do not depend on a current file position. Failures become an EOSError holding the system's
// code, but a sharing conflict on open has its own exception, and a lock conflict or the end of
// the file is an ordinary result.
[[noreturn]] void RaiseLastError(const std::string& what, const std::string& path, DWORD code) {
  throw EOSError(what + " \"" + path + "\": " + ErrorText(code), static_cast<int>(code));
}

// Splits the 64-bit offset into the two halves the system expects: 5368709120 (5 GiB) gives
// OffsetHigh 1 and Offset 1073741824.
OVERLAPPED At(uint64_t offset) {
  OVERLAPPED o{};
  o.Offset = static_cast<DWORD>(offset);
  o.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return o;
}

// The largest piece handed to one ReadFile/WriteFile.
constexpr size_t kPiece = 1u << 30;

// Owns the handle from construction on, so nothing else may close it.
class Win32File : public File {
 public:
  Win32File(std::string path, HANDLE handle, bool writable)
      : path_(std::move(path)), handle_(handle), writable_(writable) {}
  ~Win32File() override { CloseHandle(handle_); }

  const std::string& Path() const override { return path_; }

  // Reads piece by piece until `count` bytes have arrived or the file ends. A result below `count`
  // therefore means the end was reached, and 0 means the offset was already at or past it.
  size_t ReadAt(uint64_t offset, void* buffer, size_t count) override {
    size_t done = 0;
    while (done < count) {
      OVERLAPPED o = At(offset + done);
      DWORD n = 0;
      // The cap keeps the length within a DWORD: a 2.5 GiB request goes out as 1, 1 and 0.5 GiB.
      const DWORD want = static_cast<DWORD>(std::min(count - done, kPiece));
      if (!ReadFile(handle_, static_cast<char*>(buffer) + done, want, &n, &o)) {
        const DWORD code = GetLastError();
        // With an explicit offset, the system reports a read starting at the end as this error, so
        // it counts as a normal finish.
        if (code == ERROR_HANDLE_EOF) break;
        RaiseLastError("Cannot read file", path_, code);
      }
      if (n == 0) break;
      done += n;
    }
    return done;
  }

  // Returns only when all bytes are written. If a later piece fails, the earlier ones stay in the
  // file.
  void WriteAt(uint64_t offset, const void* buffer, size_t count) override {
    size_t done = 0;
    while (done < count) {
      OVERLAPPED o = At(offset + done);
      DWORD n = 0;
      const DWORD want = static_cast<DWORD>(std::min(count - done, kPiece));
      if (!WriteFile(handle_, static_cast<const char*>(buffer) + done, want, &n, &o))
        RaiseLastError("Cannot write file", path_, GetLastError());
      done += n;
    }
  }

  uint64_t Size() override {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_, &size))
      RaiseLastError("Cannot read size of file", path_, GetLastError());
    return static_cast<uint64_t>(size.QuadPart);
  }

  // Sets the end of the file directly, so it can lengthen the file as well as shorten it.
  void Truncate(uint64_t size) override {
    FILE_END_OF_FILE_INFO info{};
    info.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    if (!SetFileInformationByHandle(handle_, FileEndOfFileInfo, &info, sizeof info))
      RaiseLastError("Cannot resize file", path_, GetLastError());
  }

  // Does not wait: false means the range is taken. A range this object already holds is also
  // refused, so locks do not nest.
  bool TryLockRange(uint64_t offset, uint64_t length) override {
    for (const auto& [start, len] : held_)
      if (start == offset && len == length) return false;
    if (!LockFile(handle_, static_cast<DWORD>(offset), static_cast<DWORD>(offset >> 32),
                  static_cast<DWORD>(length), static_cast<DWORD>(length >> 32))) {
      const DWORD code = GetLastError();
      if (code == ERROR_LOCK_VIOLATION) return false;
      RaiseLastError("Cannot lock file", path_, code);
    }
    held_.emplace(offset, length);
    return true;
  }

  // Only an exact match of offset and length is released; anything else is ignored without an
  // error.
  void UnlockRange(uint64_t offset, uint64_t length) override {
    auto it = held_.find(offset);
    if (it == held_.end() || it->second != length) return;
    if (!UnlockFile(handle_, static_cast<DWORD>(offset), static_cast<DWORD>(offset >> 32),
                    static_cast<DWORD>(length), static_cast<DWORD>(length >> 32)))
      RaiseLastError("Cannot unlock file", path_, GetLastError());
    // Forgotten only after the system has let go, so a failed unlock leaves the range recorded as
    // held.
    held_.erase(it);
  }

  void Sync() override {
    // A handle without write access has nothing to flush (and the system refuses it).
    if (writable_ && !FlushFileBuffers(handle_))
      RaiseLastError("Cannot flush file", path_, GetLastError());
  }

 private:
  std::string path_;
  HANDLE handle_;
  bool writable_;
  // Offset to length of the ranges locked through this object.
  std::map<uint64_t, uint64_t> held_;
};

DWORD Attributes(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    RaiseLastError("Cannot read attributes of file", path, GetLastError());
  return attributes;
}

class Win32Fs : public FileSystem {
 public:
  std::unique_ptr<File> Open(const std::string& path, FileAccess access, FileShare share,
                             FileDisposition disposition) override {
    const bool create = disposition == FileDisposition::kCreateAlways;
    // Creating implies write access, whatever `access` says.
    const bool writable = access == FileAccess::kReadWrite || create;
    const DWORD rights = GENERIC_READ | (writable ? GENERIC_WRITE : 0);
    // Neither mode includes FILE_SHARE_DELETE, so the file cannot be deleted or renamed while it
    // is open here.
    const DWORD sharing = share == FileShare::kExclusive ? 0 : (FILE_SHARE_READ | FILE_SHARE_WRITE);
    HANDLE h = CreateFileW(Widen(path).c_str(), rights, sharing, nullptr,
                           create ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD code = GetLastError();
      if (code == ERROR_SHARING_VIOLATION) throw ESharingViolation(path);
      RaiseLastError(create ? "Cannot create file" : "Cannot open file", path, code);
    }
    return std::make_unique<Win32File>(path, h, writable);
  }

  // False for a folder, and also when the attributes cannot be read for whatever reason; it does
  // not throw for that.
  bool FileExists(const std::string& path) override {
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }

  bool IsReadOnly(const std::string& path) override {
    return (Attributes(path) & FILE_ATTRIBUTE_READONLY) != 0;
  }

  // Reads the attributes first so that the others, such as hidden, survive the change.
  void SetReadOnly(const std::string& path, bool readOnly) override {
    DWORD attributes = Attributes(path);
    attributes = readOnly ? (attributes | FILE_ATTRIBUTE_READONLY)
                          : (attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    // Clearing the only attribute leaves 0; FILE_ATTRIBUTE_NORMAL is how the system spells "no
    // attributes".
    if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
    if (!SetFileAttributesW(Widen(path).c_str(), attributes))
      RaiseLastError("Cannot change attributes of file", path, GetLastError());
  }

  void DeleteFile(const std::string& path) override {
    if (!DeleteFileW(Widen(path).c_str()))
      RaiseLastError("Cannot delete file", path, GetLastError());
  }

  // Replaces an existing target, and returns only after the move has reached the disk. Copying is
  // not allowed as a fallback, so a file cannot be moved to another volume.
  void RenameFile(const std::string& from, const std::string& to) override {
    if (!MoveFileExW(Widen(from).c_str(), Widen(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      RaiseLastError("Cannot rename file", from, GetLastError());
  }

  // The leading :: picks the system's function; without it the method would call itself.
  void Sleep(uint32_t milliseconds) override { ::Sleep(milliseconds); }
};

}  // namespace

// One shared instance, made at the first call; it has no fields, so callers share no state through
// it.
FileSystem& Win32FileSystem() {
  static Win32Fs fs;
  return fs;
}

}  // namespace platform
