// POSIX module loading over dlopen.
#include "base/Text.h"
#include "platform/Messages.h"
#include "platform/ModuleLoader.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

namespace platform {

namespace {

// Loads shared libraries through dlopen and finds the file paths of the program and of the module
// that contains an address. Each PosixModule owns its handle and closes it on destruction, so
// pointers got from Symbol must not be used after that. A failed load throws, while the path
// functions return an empty string.
class PosixModule final : public LoadedModule {
 public:
  PosixModule(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  ~PosixModule() override { dlclose(handle_); }
  void* Symbol(const std::string& name) override { return dlsym(handle_, name.c_str()); }
  const std::string& Path() const override { return path_; }

 private:
  void* handle_;
  std::string path_;
};

class PosixLoader final : public ModuleLoader {
 public:
  std::unique_ptr<LoadedModule> Load(const std::string& path) override {
    // RTLD_NOW makes unresolved functions fail here and not at their first call.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      // Reading dlerror clears it, so the text is fetched once and kept.
      const char* why = dlerror();
      throw EModuleError(base::FormatText(kCannotLoadModule, {path, why ? why : "unknown reason"}));
    }
    return std::make_unique<PosixModule>(handle, path);
  }
};

}  // namespace

ModuleLoader& SystemModuleLoader() {
  static PosixLoader loader;
  return loader;
}

std::string ProgramPath() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  // readlink adds no terminating zero, so the length comes from n.
  return std::string(path, static_cast<size_t>(n));
}

std::string ModulePathOf(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) return {};
  char resolved[PATH_MAX];
  if (realpath(info.dli_fname, resolved)) return resolved;
  // If the path cannot be resolved, it is returned as the loader recorded it, possibly relative.
  return info.dli_fname;
}

}  // namespace platform
