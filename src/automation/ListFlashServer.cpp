// Class object and registration of ListFlash.
#include "automation/ListFlashServer.h"

#include <atomic>

namespace automation {

using com::HRESULT;
using namespace com::results;
using platform::RootKey;

namespace {

// Net count of LockServer calls over the whole process. It is atomic so that calls arriving on
// different threads lose no update.
std::atomic<std::int32_t> serverLocks{0};

class ListFlashFactory final : public com::RefCounted<com::IClassFactory> {
 public:
  // Keeps a reference to the module without owning it, so the module must outlive the factory and
  // everything it creates.
  explicit ListFlashFactory(ListFlashModule& module) : module_(module) {}

  HRESULT MOVIRO_COM_CALL QueryInterface(const com::GUID& iid, void** out) override {
    return com::QueryInterfaceAs(static_cast<com::IClassFactory*>(this), iid,
                                 {com::IidOf<com::IUnknown>(), com::IidOf<com::IClassFactory>()},
                                 out);
  }

  HRESULT MOVIRO_COM_CALL CreateInstance(com::IUnknown* outer, const com::GUID& iid,
                                         void** out) override {
    // The order matters: out is tested before it is written, then cleared, so each later failure
    // leaves the caller with null.
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    // Attach takes over the reference Create returns. The local pointer drops it on return, so an
    // object that does not support iid is released here, while on success the caller's own
    // reference keeps it alive.
    auto object = com::ComPtr<IListFlash>::Attach(TListFlash::Create(module_));
    return object->QueryInterface(iid, out);
  }

  HRESULT MOVIRO_COM_CALL LockServer(com::LockFlag lock) override {
    serverLocks += lock ? 1 : -1;
    return S_OK;
  }

 private:
  ListFlashModule& module_;
};

std::string ClassKey() {
  return "CLSID\\" + com::GuidToString(CLASS_ListFlash);
}
std::string TypeLibKey() {
  return "TypeLib\\" + com::GuidToString(LIBID_mycom);
}
std::string InterfaceKey() {
  return "Interface\\" + com::GuidToString(IID_IListFlash);
}

#ifndef _WIN32
// The automation marshaler that serves every dual interface.
constexpr const char* kOleAutomationMarshaler = "{00020424-0000-0000-C000-000000000046}";
#endif

}  // namespace

HRESULT GetListFlashClassObject(ListFlashModule& module, const com::GUID& clsid,
                                const com::GUID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!(clsid == CLASS_ListFlash)) return CLASS_E_CLASSNOTAVAILABLE;
  auto factory = com::ComPtr<ListFlashFactory>(new ListFlashFactory(module));
  return factory->QueryInterface(iid, out);
}

HRESULT CanUnloadServer() {
  // Both conditions must hold for S_OK: one live object or one outstanding lock is enough to give
  // S_FALSE.
  return TListFlash::LiveObjects() == 0 && serverLocks.load() <= 0 ? S_OK : S_FALSE;
}

void RegisterListFlashServer(platform::Registry& registry, const std::string& modulePath) {
  const std::string clsid = com::GuidToString(CLASS_ListFlash);
  // Key by key: the system's classes root is far too large to be read and written whole.
  auto put = [&](const std::string& key, const std::string& name, const std::string& text) {
    registry.WriteString(RootKey::HKEY_CLASSES_ROOT, key, name, text);
  };
  // An empty name addresses the default value of the key.
  put(ClassKey(), "", kListFlashHelpString);
  put(ClassKey() + "\\InprocServer32", "", modulePath);
  // Apartment has COM create the objects in a single-threaded apartment and marshal calls from
  // other threads to it.
  put(ClassKey() + "\\InprocServer32", "ThreadingModel", "Apartment");
  put(ClassKey() + "\\ProgID", "", kListFlashProgId);
  put(kListFlashProgId, "", kListFlashHelpString);
  // The reverse of the ProgID value above: it lets a client that knows just the name find the
  // class.
  put(std::string(kListFlashProgId) + "\\Clsid", "", clsid);
#ifndef _WIN32
  // The system registers the library itself (RegisterModuleTypeLibrary) where it has one.
  const std::string libid = com::GuidToString(LIBID_mycom);
  // Keeps the trailing slash: "/opt/m/lib.so" gives "/opt/m/". Without a slash npos + 1 wraps to 0
  // and the folder is empty.
  const std::string folder = modulePath.substr(0, modulePath.find_last_of('/') + 1);
  const std::string version =
      std::to_string(kMycomMajorVersion) + "." + std::to_string(kMycomMinorVersion);
  const std::string libVersionKey = TypeLibKey() + "\\" + version;
  put(libVersionKey, "", kMycomHelpString);
  put(libVersionKey + "\\" + std::to_string(kMycomLcid) + "\\posix", "", modulePath);
  put(libVersionKey + "\\FLAGS", "", "0");
  put(libVersionKey + "\\HELPDIR", "", folder);
  put(InterfaceKey(), "", IListFlashDesc().Name);
  put(InterfaceKey() + "\\ProxyStubClsid32", "", kOleAutomationMarshaler);
  put(InterfaceKey() + "\\TypeLib", "", libid);
  // Must be the same text as the version part of libVersionKey, or the interface would point to a
  // library version that is not registered.
  put(InterfaceKey() + "\\TypeLib", "Version", version);
#endif
}

void UnregisterListFlashServer(platform::Registry& registry) {
  // The explicit std::string gives the list one element type. The type library and interface keys
  // are listed on Windows too, where the function above does not write them.
  for (const std::string& key :
       {ClassKey(), std::string(kListFlashProgId), TypeLibKey(), InterfaceKey()})
    registry.DeleteKey(RootKey::HKEY_CLASSES_ROOT, key);
}

}  // namespace automation
