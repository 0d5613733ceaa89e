// The file services' contract, run against the backend of the system being built for (POSIX
// or Win32) and the memory double, and the fault-injecting wrapper.
#include "platform/FileSystem.h"
#include "platform/doubles/FaultFileSystem.h"
#include "platform/doubles/MemFileSystem.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <random>

#include "platform/win32/Win32Services.h"
#else
#include <sys/wait.h>
#include <unistd.h>

#include "platform/posix/PosixServices.h"
#endif

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace platform {
namespace {

#ifdef _WIN32
constexpr const char* kSystemBackend = "Win32";
FileSystem& SystemFileSystem() {
  return Win32FileSystem();
}
// A new folder of its own below the user's temporary folder, as UTF-8.
std::string MakeTempDir() {
  // The random number only makes a clash unlikely; create_directory settles it, since it returns
  // false for a folder that already exists.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("moviro-fs-" + std::to_string(std::random_device{}()));
  // The empty string stands for failure, and SetUp asserts on it before a test touches the disk.
  if (!std::filesystem::create_directory(dir)) return "";
  const std::u8string name = dir.u8string();
  return std::string(name.begin(), name.end());
}
#else
constexpr const char* kSystemBackend = "Posix";
FileSystem& SystemFileSystem() {
  return PosixFileSystem();
}
std::string MakeTempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base ? base : "/tmp") + "/moviro-fs-XXXXXX";
  // mkdtemp writes the chosen name over the X's in place, so it needs a writable buffer. The range
  // copy leaves out the string's terminator, hence the extra push_back.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data()) == nullptr) return "";
  return buf.data();
}
#endif

using FsFactory = std::unique_ptr<FileSystem> (*)();

// Each test runs once per parameter: true selects the backend of the system, false the memory
// double. Tests reach either one through fs_ and build names from dir_ and path_, so the same
// expectations bind both.
class FileSystemContract : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) {
      dir_ = MakeTempDir();
      ASSERT_FALSE(dir_.empty());
      fs_ = &SystemFileSystem();
    } else {
      dir_ = "/mem";
      fs_ = &mem_;
    }
    path_ = dir_ + "/data.bin";
  }
  // Handles held by a test body are locals and are closed by now, which matters on Windows, where
  // an open file can block the removal. The memory double's files go with mem_.
  void TearDown() override {
    if (GetParam()) std::filesystem::remove_all(dir_);
  }
  // Empties an existing file as well as making a new one. A test that must keep the bytes uses
  // OpenShared instead, which raises when the file is missing.
  std::unique_ptr<File> Create() {
    return fs_->Open(path_, FileAccess::kReadWrite, FileShare::kShared,
                     FileDisposition::kCreateAlways);
  }
  std::unique_ptr<File> OpenShared(FileAccess access = FileAccess::kReadWrite) {
    return fs_->Open(path_, access, FileShare::kShared, FileDisposition::kOpenExisting);
  }

  MemFileSystem mem_;
  // Not owned: points either to mem_ or to the system's backend, which outlives the fixture.
  FileSystem* fs_ = nullptr;
  std::string dir_;
  std::string path_;
};

TEST_P(FileSystemContract, PositionalReadWriteSizeAndTruncate) {
  auto f = Create();
  EXPECT_TRUE(fs_->FileExists(path_));
  // Writing past the end of the empty file leaves a gap at bytes 0 to 9, so the size becomes 10 +
  // 3 = 13.
  f->WriteAt(10, "abc", 3);
  EXPECT_EQ(f->Size(), 13u);
  char buf[16] = {};
  // Asks for 16 bytes from offset 9, but only bytes 9 to 12 exist: the last byte of the gap, which
  // must read as zero, and "abc".
  EXPECT_EQ(f->ReadAt(9, buf, 16), 4u);  // short only at the end
  EXPECT_EQ(std::string(buf, 4), std::string("\0abc", 4));
  // Cuts "bc" away. A read that starts beyond the new end returns 0 and does not raise.
  f->Truncate(11);
  EXPECT_EQ(f->Size(), 11u);
  EXPECT_EQ(f->ReadAt(20, buf, 4), 0u);
  f->Sync();
}

TEST_P(FileSystemContract, RenameReplacesTheTarget) {
  // The temporary handle closes at the end of the statement, so no handle is open on the source
  // when it is renamed.
  Create()->WriteAt(0, "new", 3);
  const std::string target = dir_ + "/target.bin";
  // The old target is one byte longer than the new content. Reading back 3 bytes, not 4, shows
  // that the file was replaced and not merely written over.
  fs_->Open(target, FileAccess::kReadWrite, FileShare::kShared, FileDisposition::kCreateAlways)
      ->WriteAt(0, "old!", 4);
  fs_->RenameFile(path_, target);
  EXPECT_FALSE(fs_->FileExists(path_));
  auto f = fs_->Open(target, FileAccess::kRead, FileShare::kShared, FileDisposition::kOpenExisting);
  char buf[8] = {};
  EXPECT_EQ(f->ReadAt(0, buf, 8), 3u);
  EXPECT_EQ(std::string(buf, 3), "new");
  // The first rename used up the source, so repeating it must raise.
  EXPECT_THROW(fs_->RenameFile(path_, target), EOSError);
}

TEST_P(FileSystemContract, MissingFileRaisesWithItsName) {
  try {
    OpenShared();
    FAIL();
  } catch (const EOSError& e) {
    EXPECT_NE(std::string(e.what()).find("data.bin"), std::string::npos);
  }
}

TEST_P(FileSystemContract, ExclusiveOpenersRefuseEachOther) {
  auto shared = Create();
  EXPECT_THROW(
      fs_->Open(path_, FileAccess::kRead, FileShare::kExclusive, FileDisposition::kOpenExisting),
      ESharingViolation);
  auto second = OpenShared(FileAccess::kRead);  // shared openers coexist
  // Both shared handles have to go before the exclusive open below can succeed.
  shared.reset();
  second.reset();
  auto exclusive = fs_->Open(path_, FileAccess::kReadWrite, FileShare::kExclusive,
                             FileDisposition::kOpenExisting);
  try {
    OpenShared(FileAccess::kRead);
    FAIL();
  } catch (const ESharingViolation& e) {
    EXPECT_NE(std::string(e.what()).find(path_), std::string::npos);
  }
  // A refused create leaves the exclusive opener's bytes alone.
  exclusive->WriteAt(0, "xyz", 3);
  // Create asks for kCreateAlways, which would empty the file. The sharing check must come before
  // that, or the size would drop from 3 to 0.
  EXPECT_THROW(Create(), ESharingViolation);
  EXPECT_EQ(exclusive->Size(), 3u);
}

TEST_P(FileSystemContract, ByteLockExcludesOtherHandlesAndIsNotReentrant) {
  auto a = Create();
  auto b = OpenShared();
  // The arguments are an offset and a length, so this takes byte 1 alone and leaves byte 2 for the
  // other handle.
  ASSERT_TRUE(a->TryLockRange(1, 1));
  EXPECT_FALSE(a->TryLockRange(1, 1));  // not re-entrant
  EXPECT_FALSE(b->TryLockRange(1, 1));
  EXPECT_TRUE(b->TryLockRange(2, 1));  // other bytes are free
  a->UnlockRange(1, 1);
  EXPECT_TRUE(b->TryLockRange(1, 1));
  // At this point b holds bytes 1 and 2; only its closing lets a take byte 1 again.
  b.reset();  // closing a handle releases its locks
  EXPECT_TRUE(a->TryLockRange(1, 1));
}

TEST_P(FileSystemContract, ReadOnlyAttribute) {
  Create().reset();
  EXPECT_FALSE(fs_->IsReadOnly(path_));
  fs_->SetReadOnly(path_, true);
  EXPECT_TRUE(fs_->IsReadOnly(path_));
  auto reader = OpenShared(FileAccess::kRead);
  EXPECT_THROW(reader->WriteAt(0, "x", 1), EOSError);
  EXPECT_TRUE(reader->TryLockRange(1, 1));  // readers still take the record lock
  reader.reset();
  // The attribute is cleared first because Windows refuses to delete a read-only file.
  fs_->SetReadOnly(path_, false);
  fs_->DeleteFile(path_);
  EXPECT_FALSE(fs_->FileExists(path_));
}

INSTANTIATE_TEST_SUITE_P(Backends, FileSystemContract, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? kSystemBackend : "Memory"; });

#ifndef _WIN32
TEST(PosixFileSystem, ByteLockExcludesAnotherProcess) {
  const char* base = std::getenv("TMPDIR");
  std::string path =
      std::string(base ? base : "/tmp") + "/moviro-fs-lock-" + std::to_string(::getpid());
  FileSystem& fs = PosixFileSystem();
  auto f =
      fs.Open(path, FileAccess::kReadWrite, FileShare::kShared, FileDisposition::kCreateAlways);
  ASSERT_TRUE(f->TryLockRange(1, 1));
  // The child opens a handle of its own, as an unrelated process would, and reports through its
  // exit code: 0 when the lock was refused, 1 when it was granted. It leaves by _exit so that it
  // does not run the parent's exit handlers.
  const pid_t child = ::fork();
  if (child == 0) {
    auto g =
        fs.Open(path, FileAccess::kReadWrite, FileShare::kShared, FileDisposition::kOpenExisting);
    ::_exit(g->TryLockRange(1, 1) ? 1 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // Checked apart from the code, since a child killed by a signal has no exit code to compare.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  f.reset();
  fs.DeleteFile(path);
}
#endif

TEST(FaultFileSystem, FailsTheChosenOperationOnceOrPersistently) {
  MemFileSystem mem;
  FaultFileSystem fault(mem);
  auto f =
      fault.Open("/f", FileAccess::kReadWrite, FileShare::kShared, FileDisposition::kCreateAlways);
  // Counts from the next operation: the first write passes and the second raises. Without the
  // third argument the fault is spent after that.
  fault.FailAt(2);
  f->WriteAt(0, "abcd", 4);
  EXPECT_THROW(f->WriteAt(4, "efgh", 4), EOSError);
  EXPECT_TRUE(fault.Failed());
  f->WriteAt(4, "ijkl", 4);  // once only
  EXPECT_EQ(f->Size(), 8u);

  // The count starts anew, so the very next write is hit. Of its 4 bytes 2 are stored, which takes
  // the size from 8 to 10.
  fault.FailAt(1, FaultFileSystem::Fault::kShortWrite);
  try {
    f->WriteAt(8, "mnop", 4);
    FAIL();
  } catch (const EOSError& e) {
    EXPECT_EQ(e.Code(), ENOSPC);
  }
  EXPECT_EQ(f->Size(), 10u);  // half of the write landed, like a full disk

  // The last argument makes the fault stay: the first read passes, then the second read and the
  // Sync both fail, until Disarm.
  fault.FailAt(2, FaultFileSystem::Fault::kError, true);
  char c;
  f->ReadAt(0, &c, 1);
  EXPECT_THROW(f->ReadAt(0, &c, 1), EOSError);
  EXPECT_THROW(f->Sync(), EOSError);
  fault.Disarm();
  EXPECT_EQ(f->ReadAt(0, &c, 1), 1u);
}

}  // namespace
}  // namespace platform
