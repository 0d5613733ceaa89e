// Class object, unload check and self-registration of ListFlash.
#include "automation/ListFlashServer.h"

#include <gtest/gtest.h>

#include "com/Server.h"
#include "platform/doubles/MemoryRegistry.h"

namespace automation {
namespace {

using com::ComPtr;
using platform::RootKey;

// Checks object creation, the unload answer and the registry entries without opening a window or
// scanning a page; this services double does nothing because the tests create objects but call
// none of the three scan methods. The first test takes one factory through creation, release,
// locking and refused requests, reading CanUnloadServer in between. The second registers into an
// in-memory registry, looks the server up as a client would, then unregisters and checks what is
// left. Within each test the steps build on one another, so their order matters.
class NoServices : public ListFlashServices {
 public:
  bool StartCompanionIfNeeded() override { return false; }
  void ScanDocument(com::IDispatch*, scan::TFlashUrls&) override {}
  std::unique_ptr<FlashListWindow> CreateFlashListWindow() override { return nullptr; }
  void LogEvent(const std::string&) override {}
};

TEST(ListFlashServerTest, ClassObjectMakesANewObjectPerRequest) {
  NoServices services;
  const auto collation = platform::MakeCollation("en_US");
  ListFlashModule module(services, *collation);
  ComPtr<com::IClassFactory> factory;
  ASSERT_EQ(
      GetListFlashClassObject(module, CLASS_ListFlash, com::IClassFactory::kIid, factory.PutVoid()),
      com::S_OK);
  // The factory is still referenced here and the answer is S_OK, so holding a factory alone does
  // not keep the server loaded.
  EXPECT_EQ(CanUnloadServer(), com::S_OK);
  ComPtr<com::IDispatch> a, b;
  ASSERT_EQ(factory->CreateInstance(nullptr, com::IDispatch::kIid, a.PutVoid()), com::S_OK);
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IListFlash, b.PutVoid()), com::S_OK);
  EXPECT_NE(a.Get(), b.Get());
  EXPECT_EQ(CanUnloadServer(), com::S_FALSE);
  a.Reset();
  b.Reset();
  EXPECT_EQ(CanUnloadServer(), com::S_OK);
  // Both objects are gone by now, so the S_FALSE that follows comes from the lock alone.
  factory->LockServer(true);
  EXPECT_EQ(CanUnloadServer(), com::S_FALSE);
  factory->LockServer(false);

  ComPtr<com::IUnknown> c;
  // A non-null outer object asks for aggregation, which the factory refuses whatever interface is
  // requested.
  EXPECT_EQ(factory->CreateInstance(factory.Get(), com::IUnknown::kIid, c.PutVoid()),
            com::CLASS_E_NOAGGREGATION);
  EXPECT_EQ(factory->CreateInstance(nullptr, com::IClassFactory::kIid, c.PutVoid()),
            com::E_NOINTERFACE);
  // A refused creation must not leave an object counted, or the server would stay loaded for good.
  EXPECT_EQ(CanUnloadServer(), com::S_OK);
  EXPECT_EQ(
      GetListFlashClassObject(module, IID_IListFlash, com::IClassFactory::kIid, factory.PutVoid()),
      com::CLASS_E_CLASSNOTAVAILABLE);
}

TEST(ListFlashServerTest, RegistrationWritesTheClassAndProgIdKeys) {
  platform::MemoryRegistry registry;
  // A foreign class under the same CLSID branch, checked again at the end to show that
  // unregistering removes only the server's own subkeys.
  registry.WriteString(RootKey::HKEY_CLASSES_ROOT, "CLSID\\{00000000-0000-0000-0000-000000000001}",
                       "", "someone else");
  // The blank in the path shows that the value is stored whole and without added quotes, since it
  // is read back for equality.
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
  EXPECT_EQ(com::ClsidFromProgId(registry, "MYCOM.listflash"), CLASS_ListFlash);
  EXPECT_EQ(com::InprocServerPath(registry, CLASS_ListFlash), path);

  UnregisterListFlashServer(registry);
  EXPECT_FALSE(registry.KeyExists(RootKey::HKEY_CLASSES_ROOT, cls));
  EXPECT_FALSE(registry.KeyExists(RootKey::HKEY_CLASSES_ROOT, "mycom.ListFlash"));
  EXPECT_FALSE(registry.KeyExists(RootKey::HKEY_CLASSES_ROOT,
                                  "TypeLib\\{5D1B8B7D-BC17-40CF-B64F-57A03BE4A198}"));
  EXPECT_FALSE(registry.KeyExists(RootKey::HKEY_CLASSES_ROOT,
                                  "Interface\\{2A3D61B3-715E-4782-97FB-C6D074429F1B}"));
  EXPECT_EQ(text("CLSID\\{00000000-0000-0000-0000-000000000001}", ""), "someone else");
  EXPECT_THROW(com::ClsidFromProgId(registry, "mycom.ListFlash"), com::EComError);
  EXPECT_NO_THROW(UnregisterListFlashServer(registry));  // nothing left to remove
}

}  // namespace
}  // namespace automation
