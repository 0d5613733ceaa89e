// Class object, unload check and self-registration of ListFlash.
#include "automation/ListFlashServer.h"

#include <gtest/gtest.h>

#include "platform/ComServer.h"
#include "platform/MemoryRegistry.h"

namespace automation {
namespace {

using platform::ComPtr;
using platform::RootKey;

class NoServices : public ListFlashServices {
 public:
  bool StartCompanionIfNeeded() override { return false; }
  void ScanDocument(platform::IDispatch*, scan::TFlashUrls&) override {}
  std::unique_ptr<FlashListWindow> CreateFlashListWindow() override { return nullptr; }
  void LogEvent(const std::string&) override {}
};

TEST(ListFlashServerTest, ClassObjectMakesANewObjectPerRequest) {
  NoServices services;
  ListFlashModule module(services);
  ComPtr<platform::IClassFactory> factory;
  ASSERT_EQ(GetListFlashClassObject(module, CLASS_ListFlash, platform::IClassFactory::kIid,
                                    factory.PutVoid()),
            platform::S_OK);
  EXPECT_EQ(CanUnloadServer(), platform::S_OK);
  ComPtr<platform::IDispatch> a, b;
  ASSERT_EQ(factory->CreateInstance(nullptr, platform::IDispatch::kIid, a.PutVoid()),
            platform::S_OK);
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IListFlash, b.PutVoid()), platform::S_OK);
  EXPECT_NE(a.Get(), b.Get());
  EXPECT_EQ(CanUnloadServer(), platform::S_FALSE);
  a.Reset();
  b.Reset();
  EXPECT_EQ(CanUnloadServer(), platform::S_OK);
  factory->LockServer(true);
  EXPECT_EQ(CanUnloadServer(), platform::S_FALSE);
  factory->LockServer(false);

  ComPtr<platform::IUnknown> c;
  EXPECT_EQ(factory->CreateInstance(factory.Get(), platform::IUnknown::kIid, c.PutVoid()),
            platform::CLASS_E_NOAGGREGATION);
  EXPECT_EQ(factory->CreateInstance(nullptr, platform::IClassFactory::kIid, c.PutVoid()),
            platform::E_NOINTERFACE);
  EXPECT_EQ(CanUnloadServer(), platform::S_OK);
  EXPECT_EQ(GetListFlashClassObject(module, IID_IListFlash, platform::IClassFactory::kIid,
                                    factory.PutVoid()),
            platform::CLASS_E_CLASSNOTAVAILABLE);
}

TEST(ListFlashServerTest, RegistrationWritesTheClassAndProgIdKeys) {
  platform::MemoryRegistry registry;
  registry.WriteString(RootKey::HKEY_CLASSES_ROOT, "CLSID\\{00000000-0000-0000-0000-000000000001}",
                       "", "someone else");
  const std::string path = "/opt/my apps/libmoviromenu.so";
  RegisterListFlashServer(registry, path);

  const std::string cls = "CLSID\\{0448C37C-5AEC-4D81-B0BE-566C6D64EC38}";
  auto text = [&](const std::string& key, const std::string& name) {
    return registry.ReadString(RootKey::HKEY_CLASSES_ROOT, key, name);
  };
  EXPECT_EQ(text(cls, ""), "oletest Object");
  EXPECT_EQ(text(cls + "\\InprocServer32", ""), path);
  EXPECT_EQ(text(cls + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(text(cls + "\\ProgID", ""), "mycom.ListFlash");
  EXPECT_EQ(text("mycom.ListFlash", ""), "oletest Object");
  EXPECT_EQ(text("mycom.ListFlash\\Clsid", ""), "{0448C37C-5AEC-4D81-B0BE-566C6D64EC38}");
  EXPECT_EQ(text("TypeLib\\{5D1B8B7D-BC17-40CF-B64F-57A03BE4A198}\\1.0", ""), "mycom Library");
  EXPECT_EQ(text("Interface\\{2A3D61B3-715E-4782-97FB-C6D074429F1B}", ""), "IListFlash");

  // The lookups a client makes find the server again.
  EXPECT_EQ(platform::ClsidFromProgId(registry, "MYCOM.listflash"), CLASS_ListFlash);
  EXPECT_EQ(platform::InprocServerPath(registry, CLASS_ListFlash), path);

  UnregisterListFlashServer(registry);
  EXPECT_FALSE(registry.KeyExists(RootKey::HKEY_CLASSES_ROOT, cls));
  EXPECT_FALSE(registry.KeyExists(RootKey::HKEY_CLASSES_ROOT, "mycom.ListFlash"));
  EXPECT_FALSE(registry.KeyExists(RootKey::HKEY_CLASSES_ROOT,
                                  "TypeLib\\{5D1B8B7D-BC17-40CF-B64F-57A03BE4A198}"));
  EXPECT_FALSE(registry.KeyExists(RootKey::HKEY_CLASSES_ROOT,
                                  "Interface\\{2A3D61B3-715E-4782-97FB-C6D074429F1B}"));
  EXPECT_EQ(text("CLSID\\{00000000-0000-0000-0000-000000000001}", ""), "someone else");
  EXPECT_THROW(platform::ClsidFromProgId(registry, "mycom.ListFlash"), platform::EComError);
  EXPECT_NO_THROW(UnregisterListFlashServer(registry));  // nothing left to remove
}

}  // namespace
}  // namespace automation
