// A stand-in for the Flash list window on Windows that draws nothing: it keeps the list it is
// given and, when a script drives it, reports what it lists, ticks movies and on Save sends
// the ticked ones to the companion application with the chosen category, as the real window
// does. Without a script it closes at once, as if the user had closed it.
#pragma once

#include <memory>

#include "automation/ModuleToolkit.h"

namespace automation {

std::unique_ptr<FlashListWindow> CreateStandInWindow(const FlashListWindowSetup& setup);

}  // namespace automation
