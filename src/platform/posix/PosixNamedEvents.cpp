// Named events as shared files "<runtime>/e.<name>" mapped by every handle.
// The file holds a process-shared robust mutex and condition variable, the
// signalled state and the number of open handles. Opening and closing run
// under flock on the file, so the last closer can remove it without racing a
// new opener (who checks that the name still leads to the file it locked).
#include "platform/posix/PosixNamedEvents.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "base/Text.h"
#include "platform/FailureReport.h"
#include "platform/Messages.h"
#include "platform/posix/PosixUtil.h"
#include "platform/posix/RuntimeDir.h"

namespace platform {
namespace {

constexpr uint32_t kEventMagic = 0x4D564556;  // "VEVM"
constexpr uint32_t kEventVersion = 2;

constexpr size_t kHolderSlots = 64;

// The processes holding handles, so that handles of a process that died
// without closing them can be dropped (as the system would on its exit).
struct Holder {
  int32_t Pid;     // 0: a free slot
  uint32_t Count;  // handles of that process
};

struct SharedEvent {
  uint32_t Magic;
  uint32_t Version;
  pthread_mutex_t Mutex;
  pthread_cond_t Cond;
  uint32_t Handles;  // all open handles, tracked or not
  uint32_t Signalled;
  uint32_t ManualReset;
  uint32_t Untracked;  // handles of processes that found no free slot
  Holder Holders[kHolderSlots];
};

bool ProcessIsGone(pid_t pid) {
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Drops the handles of processes that no longer exist; needs the mutex.
void PruneDeadHolders(SharedEvent* event) {
  for (Holder& holder : event->Holders) {
    if (holder.Pid != 0 && ProcessIsGone(holder.Pid)) {
      event->Handles -= std::min(event->Handles, holder.Count);
      holder = Holder{0, 0};
    }
  }
}

void AddHolder(SharedEvent* event, pid_t pid) {
  ++event->Handles;
  Holder* free = nullptr;
  for (Holder& holder : event->Holders) {
    if (holder.Pid == pid) {
      ++holder.Count;
      return;
    }
    if (holder.Pid == 0 && !free) free = &holder;
  }
  if (free) {
    *free = Holder{pid, 1};
  } else {
    ++event->Untracked;
  }
}

void RemoveHolder(SharedEvent* event, pid_t pid) {
  if (event->Handles > 0) --event->Handles;
  for (Holder& holder : event->Holders) {
    if (holder.Pid == pid && holder.Count > 0) {
      if (--holder.Count == 0) holder = Holder{0, 0};
      return;
    }
  }
  if (event->Untracked > 0) --event->Untracked;
}

class Flock {
 public:
  explicit Flock(int fd) : fd_(fd) {
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) ThrowErrno("Cannot lock named event");
    }
  }
  ~Flock() { ::flock(fd_, LOCK_UN); }

 private:
  int fd_;
};

// Locks the shared mutex, taking it over when its holder died.
void LockShared(SharedEvent* event) {
  int rc = ::pthread_mutex_lock(&event->Mutex);
  if (rc == EOWNERDEAD) {
    ::pthread_mutex_consistent(&event->Mutex);
  } else if (rc != 0) {
    ThrowErrno("Cannot lock named event", rc);
  }
}

class PosixNamedEvent : public NamedEvent {
 public:
  PosixNamedEvent(std::string name, std::string path, UniqueFd fd, SharedEvent* shared,
                  bool existed)
      : name_(std::move(name)),
        path_(std::move(path)),
        fd_(std::move(fd)),
        shared_(shared),
        existed_(existed) {}
  ~PosixNamedEvent() override {
    try {
      CloseHandle();
    } catch (...) {
      // Closing during destruction has nobody to report to.
    }
  }

  const std::string& Name() const override { return name_; }
  bool AlreadyExisted() const override { return existed_; }

  void SetEvent() override {
    SharedEvent* event = Shared();
    LockShared(event);
    event->Signalled = 1;
    ::pthread_cond_broadcast(&event->Cond);
    ::pthread_mutex_unlock(&event->Mutex);
  }

  void ResetEvent() override {
    SharedEvent* event = Shared();
    LockShared(event);
    event->Signalled = 0;
    ::pthread_mutex_unlock(&event->Mutex);
  }

  WaitResult WaitForSingleObject(int timeoutMs) override {
    SharedEvent* event = Shared();
    timespec deadline{};
    ::clock_gettime(CLOCK_MONOTONIC, &deadline);
    if (timeoutMs >= 0) {
      deadline.tv_sec += timeoutMs / 1000;
      deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
      if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
      }
    }
    LockShared(event);
    WaitResult result = WaitResult::WAIT_OBJECT_0;
    while (!event->Signalled) {
      int rc = timeoutMs < 0 ? ::pthread_cond_wait(&event->Cond, &event->Mutex)
                             : ::pthread_cond_timedwait(&event->Cond, &event->Mutex, &deadline);
      if (rc == EOWNERDEAD) {
        ::pthread_mutex_consistent(&event->Mutex);
      } else if (rc == ETIMEDOUT) {
        if (!event->Signalled) result = WaitResult::WAIT_TIMEOUT;
        break;
      }
    }
    if (result == WaitResult::WAIT_OBJECT_0 && !event->ManualReset) event->Signalled = 0;
    ::pthread_mutex_unlock(&event->Mutex);
    return result;
  }

  void CloseHandle() override {
    std::lock_guard<std::mutex> guard(closeMutex_);
    if (!shared_) return;
    {
      Flock lock(fd_.Get());
      LockShared(shared_);
      RemoveHolder(shared_, pid_);
      PruneDeadHolders(shared_);
      uint32_t left = shared_->Handles;
      ::pthread_mutex_unlock(&shared_->Mutex);
      if (left == 0) ::unlink(path_.c_str());
    }
    ::munmap(shared_, sizeof(SharedEvent));
    shared_ = nullptr;
    fd_.Reset();
  }

 private:
  SharedEvent* Shared() {
    if (!shared_) throw EOSError(base::FormatText(kNamedEventClosed, {name_}), EBADF);
    return shared_;
  }

  std::string name_;
  std::string path_;
  UniqueFd fd_;
  SharedEvent* shared_;
  bool existed_;
  pid_t pid_ = ::getpid();
  std::mutex closeMutex_;
};

void InitShared(SharedEvent* event, bool manualReset, bool initialState) {
  std::memset(event, 0, sizeof *event);
  pthread_mutexattr_t mutexAttr;
  ::pthread_mutexattr_init(&mutexAttr);
  ::pthread_mutexattr_setpshared(&mutexAttr, PTHREAD_PROCESS_SHARED);
  ::pthread_mutexattr_setrobust(&mutexAttr, PTHREAD_MUTEX_ROBUST);
  ::pthread_mutex_init(&event->Mutex, &mutexAttr);
  ::pthread_mutexattr_destroy(&mutexAttr);
  pthread_condattr_t condAttr;
  ::pthread_condattr_init(&condAttr);
  ::pthread_condattr_setpshared(&condAttr, PTHREAD_PROCESS_SHARED);
  ::pthread_condattr_setclock(&condAttr, CLOCK_MONOTONIC);
  ::pthread_cond_init(&event->Cond, &condAttr);
  ::pthread_condattr_destroy(&condAttr);
  event->Handles = 0;
  event->Signalled = initialState ? 1 : 0;
  event->ManualReset = manualReset ? 1 : 0;
  event->Version = kEventVersion;
  event->Magic = kEventMagic;
}

}  // namespace

std::string PosixNamedEvents::Directory() const {
  return directory_.empty() ? RuntimeDir() : directory_;
}

std::unique_ptr<NamedEvent> PosixNamedEvents::CreateEventA(const std::string& name,
                                                           bool manualReset, bool initialState) {
  try {
    return OpenEvent(name, manualReset, initialState);
  } catch (const EOSError& e) {
    ReportFailure(e.what());
    return nullptr;
  }
}

std::unique_ptr<NamedEvent> PosixNamedEvents::OpenEvent(const std::string& name, bool manualReset,
                                                        bool initialState) {
  if (name.empty()) throw EOSError(std::string(kNamedEventWithoutName), EINVAL);
  std::string path = Directory() + "/e." + EncodeRuntimeName(name);
  while (true) {
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd) ThrowErrno("Cannot open named event '" + path + "'");
    Flock lock(fd.Get());
    // The last closer may have removed the file between our open and lock.
    struct stat byFd {
    }, byName{};
    if (::fstat(fd.Get(), &byFd) != 0) ThrowErrno("Cannot examine named event '" + path + "'");
    if (::stat(path.c_str(), &byName) != 0 || byName.st_ino != byFd.st_ino ||
        byName.st_dev != byFd.st_dev) {
      continue;
    }
    bool existed = byFd.st_size >= static_cast<off_t>(sizeof(SharedEvent));
    if (!existed && ::ftruncate(fd.Get(), sizeof(SharedEvent)) != 0) {
      ThrowErrno("Cannot size named event '" + path + "'");
    }
    void* map =
        ::mmap(nullptr, sizeof(SharedEvent), PROT_READ | PROT_WRITE, MAP_SHARED, fd.Get(), 0);
    if (map == MAP_FAILED) ThrowErrno("Cannot map named event '" + path + "'");
    auto* shared = static_cast<SharedEvent*>(map);
    if (!existed || shared->Magic != kEventMagic || shared->Version != kEventVersion) {
      // New, or left half-made by a creator that died: make it afresh.
      InitShared(shared, manualReset, initialState);
      existed = false;
    } else {
      LockShared(shared);
      PruneDeadHolders(shared);
      bool abandoned = shared->Handles == 0;
      ::pthread_mutex_unlock(&shared->Mutex);
      if (abandoned) {
        // Every holder died without closing: the event no longer exists.
        InitShared(shared, manualReset, initialState);
        existed = false;
      }
    }
    LockShared(shared);
    AddHolder(shared, ::getpid());
    ::pthread_mutex_unlock(&shared->Mutex);
    return std::make_unique<PosixNamedEvent>(name, path, std::move(fd), shared, existed);
  }
}

NamedEvents& DefaultNamedEvents() {
  static PosixNamedEvents events;
  return events;
}

}  // namespace platform
