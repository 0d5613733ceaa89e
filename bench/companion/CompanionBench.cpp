// The companion link's costs beside anchors measured in the same run: a bare
// Unix-socket request and reply to another process (the floor under
// SendMessageA), and reading the registry file's bytes (the floor under
// ReadInstallPath).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "companion/AddDownloadRecord.h"
#include "companion/CompanionLink.h"
#include "platform/posix/PosixRegistry.h"
#include "platform/posix/PosixServices.h"
#include "platform/posix/PosixWindowMessages.h"

namespace {

// A private runtime folder and registry file for the whole run.
struct Sandbox {
  Sandbox() {
    // mkdtemp writes the chosen name over the six X's in place, which is why the pattern is a
    // mutable string and not a literal.
    std::string pattern = (std::filesystem::temp_directory_path() / "moviro-bench-XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    ::setenv("MOVIRO_REGISTRY", (dir + "/user.reg").c_str(), 1);
  }
  ~Sandbox() { std::filesystem::remove_all(dir); }
  std::string dir;
};

// The folder and both environment variables come into being on the first call, so a benchmark that
// uses the default platform services calls this before it touches them.
Sandbox& TheSandbox() {
  static Sandbox sandbox;
  return sandbox;
}

// A child process that serves until killed.
class Server {
 public:
  // The body runs in the forked child on a copy of the parent's memory. Captures by reference
  // therefore stay valid there, and changes on either side do not reach the other.
  template <typename Body>
  explicit Server(Body body) {
    pid_ = ::fork();
    if (pid_ == 0) {
      // If the body returns, _exit ends the child without running static destructors; a normal
      // exit would run the Sandbox destructor there and delete the folder the parent still uses.
      body();
      ::_exit(0);
    }
  }
  // The serving loops do not end by themselves, so the child is killed, and waitpid then collects
  // it so that no zombie stays behind.
  ~Server() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_;
};

void BM_AnchorSocketRequestReply(benchmark::State& state) {
  // The library may call this function several times while it settles the iteration count, and
  // bind fails if the socket file of an earlier call is still there.
  std::string path = TheSandbox().dir + "/anchor.sock";
  ::unlink(path.c_str());
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path.c_str());
  int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(listener, 16);
  // The listener is bound and listening before the fork. The child inherits it, and connections
  // made before its first accept wait in the queue; the parent then closes its own copy.
  Server server([&] {
    char request[48 + 108];
    char reply[16] = {};
    while (true) {
      int c = ::accept(listener, nullptr, nullptr);
      size_t got = 0;
      // A stream socket may deliver the 156 bytes in pieces, so reading goes on until all have
      // come or the peer closes.
      while (got < sizeof request) {
        ssize_t n = ::read(c, request + got, sizeof request - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
      }
      [[maybe_unused]] ssize_t w = ::write(c, reply, sizeof reply);
      ::close(c);
    }
  });
  ::close(listener);
  char request[48 + 108] = {};
  char reply[16];
  for (auto _ : state) {
    // Every pass opens a new connection, so the anchor counts connect and close along with the
    // exchange.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    while (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    }
    [[maybe_unused]] ssize_t w = ::write(fd, request, sizeof request);
    size_t got = 0;
    while (got < sizeof reply) {
      ssize_t n = ::read(fd, reply + got, sizeof reply - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    ::close(fd);
  }
}
BENCHMARK(BM_AnchorSocketRequestReply);

void BM_SendAddDownload(benchmark::State& state) {
  // Must come before the fork, so that parent and child share the same runtime folder setting.
  TheSandbox();
  Server server([] {
    platform::PosixWindowMessages windows;
    auto endpoint = windows.OpenWindow(companion::kMainWindowClass,
                                       [](const platform::WindowMessage&) { return 1; });
    endpoint->Run();
  });
  // The child opens its window at some time after the fork, so the parent looks for it every
  // millisecond and starts timing only once it is found.
  auto& windows = platform::DefaultWindowMessages();
  while (!windows.FindWindowA(companion::kMainWindowClass)) ::usleep(1000);
  const std::string url = "http://example.com/movies/a-rather-long-name/movie.swf";
  for (auto _ : state) {
    benchmark::DoNotOptimize(companion::SendAddDownload(url, 3, windows));
  }
}
BENCHMARK(BM_SendAddDownload);

void BM_AnchorReadRegistryBytes(benchmark::State& state) {
  // Names the same file that MOVIRO_REGISTRY points to, and writes the value first so that the
  // loop has bytes to read.
  platform::PosixRegistry registry(TheSandbox().dir + "/user.reg");
  registry.WriteString(companion::kInstallPathRoot, companion::kInstallPathKey,
                       companion::kInstallPathValue, "/opt/Mo viro/");
  for (auto _ : state) {
    // The file is opened again in each pass, so the floor includes open and close.
    std::ifstream in(registry.FilePath(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    benchmark::DoNotOptimize(text.str());
  }
}
BENCHMARK(BM_AnchorReadRegistryBytes);

void BM_ReadInstallPath(benchmark::State& state) {
  // The variable naming the registry file has to be set before the default registry is asked for.
  TheSandbox();
  platform::Registry& registry = platform::DefaultRegistry();
  registry.WriteString(companion::kInstallPathRoot, companion::kInstallPathKey,
                       companion::kInstallPathValue, "/opt/Mo viro/");
  for (auto _ : state) benchmark::DoNotOptimize(companion::ReadInstallPath(registry));
}
BENCHMARK(BM_ReadInstallPath);

void BM_EncodeAddDownloadRecord(benchmark::State& state) {
  const std::string url(120, 'u');
  for (auto _ : state) {
    // Both making the record and encoding it are timed; only the 120-character URL is prepared
    // beforehand.
    benchmark::DoNotOptimize(
        companion::EncodeAddDownloadRecord(companion::TAddDownloadRecord::Make(url, -1)));
  }
}
BENCHMARK(BM_EncodeAddDownloadRecord);

}  // namespace

BENCHMARK_MAIN();
