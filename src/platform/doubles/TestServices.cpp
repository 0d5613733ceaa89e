// The services object of doubles.
#include "platform/doubles/TestServices.h"

namespace platform {

// Fills one Services from the member doubles. Members are built in declaration order, so services_
// must stay last: *Collation is dereferenced here and has to exist by then. Loading a module
// throws, naming the path.
TestServices::TestServices(std::string_view collationLocale)
    : Collation(MakeCollation(collationLocale)), services_{Files,     Registry,   Messages, Events,
                                                           Processes, *Collation, Clock,    Timers,
                                                           modules_,  Locale} {}

TestServices::~TestServices() = default;

std::unique_ptr<LoadedModule> TestServices::NoModules::Load(const std::string& path) {
  throw EModuleError("Test services load no modules: " + path);
}

}  // namespace platform
