// A services object made of doubles only, for tests: files and registry in memory, window
// messages and named events inside the process, program starts recorded, a fixed collation,
// and a clock and timers that move only when the test says so. Nothing reaches the system.
#pragma once

#include <memory>

#include "platform/Services.h"
#include "platform/doubles/FixedLocale.h"
#include "platform/doubles/ManualClock.h"
#include "platform/doubles/ManualTimers.h"
#include "platform/doubles/MemFileSystem.h"
#include "platform/doubles/MemoryNamedEvents.h"
#include "platform/doubles/MemoryRegistry.h"
#include "platform/doubles/MemoryWindowMessages.h"
#include "platform/doubles/RecordingProcessStarter.h"

namespace platform {

class TestServices {
 public:
  // collationLocale: the locale of the collation ("en_US" by default).
  explicit TestServices(std::string_view collationLocale = "en_US");
  ~TestServices();

  const Services& Get() const { return services_; }
  operator const Services&() const { return services_; }

  MemFileSystem Files;
  MemoryRegistry Registry;
  MemoryWindowMessages Messages;
  MemoryNamedEvents Events;
  RecordingProcessStarter Processes;
  std::unique_ptr<platform::Collation> Collation;
  ManualClock Clock;
  ManualTimers Timers;
  FixedLocale Locale;

 private:
  // Refuses every load: tests load modules through the system loader on purpose only.
  class NoModules : public ModuleLoader {
   public:
    std::unique_ptr<LoadedModule> Load(const std::string& path) override;
  };
  NoModules modules_;
  Services services_;
};

}  // namespace platform
