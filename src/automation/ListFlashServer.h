// The module as an in-process automation server: the class object of ListFlash, the unload
// check, and self-registration under the classes root of the per-user registry.
#pragma once

#include <string>

#include "automation/ListFlash.h"
#include "platform/Registry.h"

namespace automation {

// The class object for CLASS_ListFlash (multi-instance: every creation gives a new object);
// CLASS_E_CLASSNOTAVAILABLE for any other class.
com::HRESULT GetListFlashClassObject(ListFlashModule& module, const com::GUID& clsid,
                                     const com::GUID& iid, void** out);

// S_OK when no object is alive and no client holds the server locked, else S_FALSE.
com::HRESULT CanUnloadServer();

// Writes the class, ProgID, interface and type library keys, with modulePath as the server.
// Raises ERegistryException when the registry cannot be written.
void RegisterListFlashServer(platform::Registry& registry, const std::string& modulePath);
// Removes the keys RegisterListFlashServer writes; keys already missing are no error.
void UnregisterListFlashServer(platform::Registry& registry);

}  // namespace automation
