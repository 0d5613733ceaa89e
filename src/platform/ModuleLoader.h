// Loading shared modules at run time and looking up their exported entry points.
// Handles may be used from any thread; unloading happens when the last handle goes.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace platform {

class EModuleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class LoadedModule {
 public:
  virtual ~LoadedModule() = default;  // unloads the module
  // The exported symbol, or null when the module has none of that name.
  virtual void* Symbol(const std::string& name) = 0;
  virtual const std::string& Path() const = 0;
};

class ModuleLoader {
 public:
  virtual ~ModuleLoader() = default;
  // Loads the module with all its symbols resolved; EModuleError with the system's reason.
  virtual std::unique_ptr<LoadedModule> Load(const std::string& path) = 0;
};

// Full path of the loaded module (or program) that contains the given code or data address;
// empty when none does.
std::string ModulePathOf(const void* address);

// Full path of the running program; empty when it cannot be told.
std::string ProgramPath();

}  // namespace platform
