// Class object and registration of ListFlash.
#include "automation/ListFlashServer.h"

#include <atomic>

namespace automation {

using platform::HRESULT;
using platform::RootKey;

namespace {

std::atomic<std::int32_t> serverLocks{0};

class ListFlashFactory final : public platform::RefCounted<platform::IClassFactory> {
 public:
  explicit ListFlashFactory(ListFlashModule& module) : module_(module) {}

  HRESULT QueryInterface(const platform::GUID& iid, void** out) override {
    return platform::QueryInterfaceAs(static_cast<platform::IClassFactory*>(this), iid,
                                      {platform::IUnknown::kIid, platform::IClassFactory::kIid},
                                      out);
  }

  HRESULT CreateInstance(platform::IUnknown* outer, const platform::GUID& iid,
                         void** out) override {
    if (!out) return platform::E_POINTER;
    *out = nullptr;
    if (outer) return platform::CLASS_E_NOAGGREGATION;
    auto object = platform::ComPtr<IListFlash>::Attach(TListFlash::Create(module_));
    return object->QueryInterface(iid, out);
  }

  HRESULT LockServer(bool lock) override {
    serverLocks += lock ? 1 : -1;
    return platform::S_OK;
  }

 private:
  ListFlashModule& module_;
};

std::string ClassKey() {
  return "CLSID\\" + platform::GuidToString(CLASS_ListFlash);
}
std::string TypeLibKey() {
  return "TypeLib\\" + platform::GuidToString(LIBID_mycom);
}
std::string InterfaceKey() {
  return "Interface\\" + platform::GuidToString(IID_IListFlash);
}

// The automation marshaler that serves every dual interface.
constexpr const char* kOleAutomationMarshaler = "{00020424-0000-0000-C000-000000000046}";

}  // namespace

HRESULT GetListFlashClassObject(ListFlashModule& module, const platform::GUID& clsid,
                                const platform::GUID& iid, void** out) {
  if (!out) return platform::E_POINTER;
  *out = nullptr;
  if (!(clsid == CLASS_ListFlash)) return platform::CLASS_E_CLASSNOTAVAILABLE;
  auto factory = platform::ComPtr<ListFlashFactory>(new ListFlashFactory(module));
  return factory->QueryInterface(iid, out);
}

HRESULT CanUnloadServer() {
  return TListFlash::LiveObjects() == 0 && serverLocks.load() <= 0 ? platform::S_OK
                                                                   : platform::S_FALSE;
}

void RegisterListFlashServer(platform::Registry& registry, const std::string& modulePath) {
  const std::string clsid = platform::GuidToString(CLASS_ListFlash);
  const std::string libid = platform::GuidToString(LIBID_mycom);
  const std::string folder = modulePath.substr(0, modulePath.find_last_of('/') + 1);
  const auto& cls = ListFlashDesc();
  registry.Update([&](platform::RegistryTree& tree) {
    auto put = [&](const std::string& key, const std::string& name, const std::string& text) {
      tree.CreateKey(RootKey::HKEY_CLASSES_ROOT, key);
      tree.SetValue(RootKey::HKEY_CLASSES_ROOT, key, name, platform::RegistryValue::String(text));
    };
    put(ClassKey(), "", cls.HelpString);
    put(ClassKey() + "\\InprocServer32", "", modulePath);
    put(ClassKey() + "\\InprocServer32", "ThreadingModel", "Apartment");
    put(ClassKey() + "\\ProgID", "", kListFlashProgId);
    put(kListFlashProgId, "", cls.HelpString);
    put(std::string(kListFlashProgId) + "\\Clsid", "", clsid);

    const auto& lib = MycomTypeLibrary();
    const std::string version =
        std::to_string(lib.MajorVersion) + "." + std::to_string(lib.MinorVersion);
    const std::string libVersionKey = TypeLibKey() + "\\" + version;
    put(libVersionKey, "", lib.HelpString);
    put(libVersionKey + "\\" + std::to_string(lib.Lcid) + "\\posix", "", modulePath);
    put(libVersionKey + "\\FLAGS", "", "0");
    put(libVersionKey + "\\HELPDIR", "", folder);
    put(InterfaceKey(), "", IListFlashDesc().Name);
    put(InterfaceKey() + "\\ProxyStubClsid32", "", kOleAutomationMarshaler);
    put(InterfaceKey() + "\\TypeLib", "", libid);
    put(InterfaceKey() + "\\TypeLib", "Version", version);
  });
}

void UnregisterListFlashServer(platform::Registry& registry) {
  registry.Update([&](platform::RegistryTree& tree) {
    tree.DeleteKey(RootKey::HKEY_CLASSES_ROOT, ClassKey());
    tree.DeleteKey(RootKey::HKEY_CLASSES_ROOT, kListFlashProgId);
    tree.DeleteKey(RootKey::HKEY_CLASSES_ROOT, TypeLibKey());
    tree.DeleteKey(RootKey::HKEY_CLASSES_ROOT, InterfaceKey());
  });
}

}  // namespace automation
