#include "platform/ModuleLoader.h"
#include "platform/posix/PosixServices.h"

#include <gtest/gtest.h>

#include <cmath>

namespace platform {
namespace {

TEST(ModuleLoaderTest, LoadsAModuleAndFindsItsSymbols) {
  auto module = SystemModuleLoader().Load("libm.so.6");
  auto cosine = reinterpret_cast<double (*)(double)>(module->Symbol("cos"));
  ASSERT_NE(cosine, nullptr);
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(module->Symbol("no_such_symbol_here"), nullptr);
}

TEST(ModuleLoaderTest, MissingModuleRaisesWithTheReason) {
  try {
    SystemModuleLoader().Load("/nonexistent/libnothing.so");
    FAIL();
  } catch (const EModuleError& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/libnothing.so"), std::string::npos);
  }
}

TEST(ModuleLoaderTest, ModulePathOfCodeIsTheAbsolutePathOfItsFile) {
  static int marker = 0;
  const std::string path = ModulePathOf(&marker);
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '/');
  EXPECT_NE(path.find("platform_moduleloader_tests"), std::string::npos);
}

}  // namespace
}  // namespace platform
