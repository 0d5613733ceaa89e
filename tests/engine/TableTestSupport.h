// Helpers for the table layer's tests: a database file in a private temporary
// folder, and a record image with one value buffer per field.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "EngineServicesEnvironment.h"
#include "StorageTestSupport.h"
#include "engine/BlobStreams.h"
#include "engine/FieldBuffers.h"
#include "engine/RecordImage.h"
#include "engine/TinyDBFileIO.h"
#include "engine/TinyTableIO.h"
#include "platform/posix/PosixServices.h"

namespace table_test {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "moviro-table-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Lock settings for tests: wait for ever, retrying every millisecond.
struct FastLockLink : engine::TTinyDatabaseLink {
  int32_t LockRetryCount() const override { return 0; }
  int32_t LockWaitTime() const override { return 1; }
};

struct DbOptions {
  bool encrypt = false;
  bool compress = false;
  bool verify = false;
};

inline constexpr char kPassword[] = "wkp";

// Creates the database file at path.
inline void CreateDb(const std::string& path, DbOptions options) {
  engine::TTinyDBFileIO io(nullptr, platform::PosixFileSystem());
  if (!io.CreateDatabase(path, options.compress, 0, "ZLIB", options.encrypt, "Blowfish", kPassword,
                         options.verify))
    std::abort();
}

// An open database file object.
inline std::unique_ptr<engine::TTinyDBFileIO> OpenDb(
    const std::string& path, engine::TTinyDatabaseLink* link,
    platform::FileSystem& fs = platform::PosixFileSystem()) {
  auto io = std::make_unique<engine::TTinyDBFileIO>(link, fs);
  io->Open(path, engine::mtDisk, false, false);
  if (!io->CheckPassword(kPassword)) std::abort();
  return io;
}

// One record's values, laid out as the table's field buffers expect them.
class RecordImage {
 public:
  explicit RecordImage(engine::TTinyTableIO& table) : image_(table) {}

  engine::TFieldBuffers& Buffers() { return image_.Buffers(); }

  template <typename T>
  RecordImage& Set(int32_t f, T value) {
    std::memcpy(image_.Slot(f).data(), &value, sizeof value);
    return *this;
  }
  RecordImage& SetText(int32_t f, const std::string& text) {
    std::fill(image_.Slot(f).begin(), image_.Slot(f).end(), 0);
    std::memcpy(image_.Slot(f).data(), text.data(), std::min(text.size(), image_.Slot(f).size()));
    return *this;
  }
  RecordImage& SetBlob(int32_t f, const std::string& bytes) {
    image_.Blob(f)->Clear();
    image_.Blob(f)->Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    return *this;
  }
  template <typename T>
  T Get(int32_t f) const {
    T value;
    std::memcpy(&value, image_.Slot(f).data(), sizeof value);
    return value;
  }
  std::string Text(int32_t f) const {
    const char* p = reinterpret_cast<const char*>(image_.Slot(f).data());
    return std::string(p, strnlen(p, image_.Slot(f).size()));
  }
  std::string Blob(int32_t f) {
    engine::TOptimBlobStream& s = *image_.Blob(f);
    std::string out(static_cast<size_t>(s.Size()), '\0');
    s.SetPosition(0);
    s.Read(out.data(), static_cast<int64_t>(out.size()));
    return out;
  }
  engine::TOptimBlobStream& BlobStream(int32_t f) { return *image_.Blob(f); }
  std::vector<uint8_t>& Slot(int32_t f) { return image_.Slot(f); }

 private:
  engine::TRecordImage image_;
};

// Runs moviro-db with args (and the test password in its environment); returns
// the exit status and puts standard output into out.
inline int RunMoviroDb(const std::string& args, std::string* out = nullptr) {
  const storage_test::CommandResult r =
      storage_test::RunCommand(std::string("MOVIRO_DB_PASSWORD=") + kPassword + " '" +
                               MOVIRO_DB_PROGRAM + "' " + args + " 2>&1");
  if (out) *out = r.output;
  return r.status;
}

}  // namespace table_test
