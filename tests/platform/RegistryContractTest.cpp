// The registry service's contract, run against the backend of the system being built for (the
// file-backed one on POSIX, the system's registry on Windows, kept in a key of its own) and the
// memory double: keys and values through the key and value operations and through Update, and
// what a reader of the other path sees.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "platform/Registry.h"
#include "platform/doubles/MemoryRegistry.h"

#ifdef _WIN32
#include "platform/win32/Win32Registry.h"
#else
#include "platform/posix/PosixRegistry.h"
#endif

namespace platform {
namespace {

// Runs one set of test bodies against two implementations of Registry, picked by a bool parameter:
// true builds the backend of the platform, false the memory double. SetUp gives each test a new
// store and TearDown removes what the platform backend left behind, so no test relies on keys made
// by another. The bodies work through a Registry reference, so whatever they expect has to hold
// for both. Changes made by single operations and by Update are read back the other way as well.
constexpr RootKey kUser = RootKey::HKEY_CURRENT_USER;
constexpr RootKey kClasses = RootKey::HKEY_CLASSES_ROOT;

class RegistryContract : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // The random number keeps test processes that run side by side apart, because the temporary
    // folder and the user's registry are shared between them.
    const std::string unique = "moviro-registry-" + std::to_string(std::random_device{}());
    if (!GetParam()) {
      registry_ = std::make_unique<MemoryRegistry>();
      return;
    }
#ifdef _WIN32
    sandbox_ = "Software\\" + unique;
    registry_ = std::make_unique<Win32Registry>(sandbox_);
#else
    dir_ = std::filesystem::temp_directory_path() / unique;
    std::filesystem::create_directories(dir_);
    registry_ = std::make_unique<PosixRegistry>((dir_ / "user.reg").string());
#endif
  }
  void TearDown() override {
#ifdef _WIN32
    if (GetParam()) {
      // This instance is built without the sandbox, so that sandbox_ can be given as an ordinary
      // path under kUser and the whole key goes.
      Win32Registry outside;
      outside.DeleteKey(kUser, sandbox_);
    }
#else
    // Only the platform backend made a folder; with the memory double dir_ is still empty.
    if (GetParam()) std::filesystem::remove_all(dir_);
#endif
  }

  std::unique_ptr<Registry> registry_;
  std::string sandbox_;
  std::filesystem::path dir_;
};

TEST_P(RegistryContract, ValuesOfEveryTypeRoundTrip) {
  Registry& r = *registry_;
  EXPECT_FALSE(r.KeyExists(kUser, "SoftWare\\moviro"));
  // A missing string reads as empty, even when its key does not exist. A missing integer throws
  // instead, as checked further down.
  EXPECT_EQ(r.ReadString(kUser, "\\SoftWare\\moviro\\", "installpath"), "");
  r.WriteString(kUser, "\\SoftWare\\moviro\\", "installpath", "C:\\Programme\\Möviro 影");
  r.WriteExpandString(kUser, "SoftWare\\moviro", "cache", "%TEMP%\\moviro");
  // The top bit is set, so a backend that squeezed the number through a signed or narrower type
  // would show here.
  r.WriteInteger(kUser, "SoftWare\\moviro", "count", 0x80000001u);
  r.WriteBinary(kUser, "SoftWare\\moviro", "blob", {0, 1, 0xFE, 0xFF});
  r.WriteString(kUser, "SoftWare\\moviro", "", "default");

  EXPECT_TRUE(r.KeyExists(kUser, "software\\MOVIRO"));  // names compare without case
  EXPECT_EQ(r.ReadString(kUser, "SoftWare\\moviro", "INSTALLPATH"), "C:\\Programme\\Möviro 影");
  EXPECT_EQ(r.ReadString(kUser, "SoftWare\\moviro", "cache"), "%TEMP%\\moviro");  // unexpanded
  EXPECT_EQ(r.ReadValue(kUser, "SoftWare\\moviro", "cache")->Type,
            RegistryValueType::rdExpandString);
  EXPECT_EQ(r.ReadInteger(kUser, "SoftWare\\moviro", "count"), 0x80000001u);
  EXPECT_EQ(r.ReadValue(kUser, "SoftWare\\moviro", "blob")->Bytes,
            (std::vector<uint8_t>{0, 1, 0xFE, 0xFF}));
  EXPECT_EQ(r.ReadString(kUser, "SoftWare\\moviro", ""), "default");
  // A stored integer is not turned into text: the read throws, and the message names the value
  // that was asked for.
  try {
    r.ReadString(kUser, "SoftWare\\moviro", "count");
    FAIL();
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Kind(), RegistryErrorKind::InvalidDataType);
    EXPECT_STREQ(e.what(), "Invalid data type for 'count'");
  }
  EXPECT_THROW(r.ReadInteger(kUser, "SoftWare\\moviro", "missing"), ERegistryException);

  EXPECT_TRUE(r.DeleteValue(kUser, "SoftWare\\moviro", "blob"));
  EXPECT_FALSE(r.DeleteValue(kUser, "SoftWare\\moviro", "blob"));
  EXPECT_FALSE(r.ValueExists(kUser, "SoftWare\\moviro", "blob"));
}

TEST_P(RegistryContract, KeysAreMadeListedAndDeletedWithTheirSubkeys) {
  Registry& r = *registry_;
  EXPECT_FALSE(r.OpenKey(kClasses, "mycom.ListFlash", false));
  // With true as the last argument the key is created, while the call above with false must leave
  // it missing.
  EXPECT_TRUE(r.OpenKey(kClasses, "mycom.ListFlash\\Clsid", true));
  r.WriteString(kClasses, "mycom.ListFlash\\Clsid", "", "{guid}");
  r.WriteString(kClasses, "mycom.ListFlash", "", "help");
  EXPECT_TRUE(r.OpenKey(kClasses, "mycom.ListFlash\\Other", true));
  // The default value is listed under its empty name, and subkeys do not show up among the values.
  EXPECT_EQ(r.GetValueNames(kClasses, "mycom.ListFlash"), std::vector<std::string>{""});
  auto keys = r.GetKeyNames(kClasses, "mycom.ListFlash");
  // Sorted first, because the order of the names is not part of what both backends must agree on.
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"Clsid", "Other"}));
  EXPECT_FALSE(r.KeyExists(kUser, "mycom.ListFlash"));  // the roots are apart

  EXPECT_TRUE(r.DeleteKey(kClasses, "mycom.ListFlash"));
  EXPECT_FALSE(r.KeyExists(kClasses, "mycom.ListFlash\\Clsid"));
  EXPECT_FALSE(r.DeleteKey(kClasses, "mycom.ListFlash"));
  EXPECT_TRUE(r.GetKeyNames(kClasses, "mycom.ListFlash").empty());
}

TEST_P(RegistryContract, UpdateStoresWhatTheWriterChangedAndNothingWhenItThrows) {
  Registry& r = *registry_;
  r.WriteString(kClasses, "Old\\Sub", "v", "1");
  r.WriteString(kClasses, "Kept", "gone", "x");
  r.WriteString(kClasses, "Kept", "same", "y");
  // The three changes go in as one update. Deleting Old has to take Old\Sub with it, and Kept must
  // keep the value that was not touched.
  r.Update([](RegistryTree& tree) {
    tree.DeleteKey(kClasses, "Old");
    tree.DeleteValue(kClasses, "Kept", "gone");
    tree.SetValue(kClasses, "New\\Deep", "n", RegistryValue::Integer(7));
  });
  EXPECT_FALSE(r.KeyExists(kClasses, "Old"));
  EXPECT_FALSE(r.ValueExists(kClasses, "Kept", "gone"));
  EXPECT_EQ(r.ReadString(kClasses, "Kept", "same"), "y");
  EXPECT_EQ(r.ReadInteger(kClasses, "New\\Deep", "n"), 7u);

  // The tree is already changed when the writer throws. The change must be dropped, and the
  // exception has to reach the caller with its own type.
  EXPECT_THROW(r.Update([](RegistryTree& tree) {
    tree.SetValue(kClasses, "Never", "v", RegistryValue::String("x"));
    throw std::runtime_error("stop");
  }),
               std::runtime_error);
  EXPECT_FALSE(r.KeyExists(kClasses, "Never"));

  // Starts as false so that the test also fails if Read does not run the function.
  bool seen = false;
  r.Read([&](const RegistryTree& tree) {
    seen = tree.FindValue(kClasses, "New\\Deep", "n") != nullptr &&
           tree.KeyExists(kClasses, "Kept") && !tree.KeyExists(kClasses, "Old");
  });
  EXPECT_TRUE(seen);
}

INSTANTIATE_TEST_SUITE_P(Backends, RegistryContract, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "System" : "Memory"; });

}  // namespace
}  // namespace platform
