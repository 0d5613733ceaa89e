// The Win32 backend of module loading: LoadLibraryW, GetProcAddress, FreeLibrary.
#include "base/Text.h"
#include "platform/Messages.h"
#include "platform/ModuleLoader.h"
#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32Services.h"

namespace platform {
namespace {

// Loads modules for the platform code and finds which file a module came from. Load turns a path
// into a Win32Module that owns one reference to the library until it is destroyed, or throws
// EModuleError. ModulePathOf and ProgramPath work without that object and share FileOfModule.
class Win32Module final : public LoadedModule {
 public:
  Win32Module(HMODULE handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  // Gives back the reference Load took. The system may then unmap the module, so pointers from
  // Symbol must not be used afterwards.
  ~Win32Module() override { FreeLibrary(handle_); }
  void* Symbol(const std::string& name) override {
    return reinterpret_cast<void*>(GetProcAddress(handle_, name.c_str()));
  }
  const std::string& Path() const override { return path_; }

 private:
  HMODULE handle_;
  std::string path_;
};

class Win32Loader final : public ModuleLoader {
 public:
  std::unique_ptr<LoadedModule> Load(const std::string& path) override {
    HMODULE handle = LoadLibraryW(win32::Widen(path).c_str());
    if (handle == nullptr) {
      throw EModuleError(
          base::FormatText(kCannotLoadModule, {path, win32::ErrorText(GetLastError())}));
    }
    return std::make_unique<Win32Module>(handle, path);
  }
};

}  // namespace

ModuleLoader& SystemModuleLoader() {
  static Win32Loader loader;
  return loader;
}

namespace {

// The file of a loaded module (nullptr: the program), or "".
std::string FileOfModule(HMODULE module) {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(module, name.data(), static_cast<DWORD>(name.size()));
    if (n == 0) return {};
    // A cut-off path returns the full buffer size: 300 characters in a buffer of 260 give n = 260,
    // so the buffer doubles to 520 and the call repeats.
    if (n < name.size()) {
      name.resize(n);
      return win32::Narrow(name);
    }
    name.resize(name.size() * 2);
  }
}

}  // namespace

// The lookup leaves the module's reference count alone, so nothing is freed here.
std::string ModulePathOf(const void* address) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<LPCWSTR>(address), &module))
    return {};
  return FileOfModule(module);
}

std::string ProgramPath() {
  return FileOfModule(nullptr);
}

}  // namespace platform
