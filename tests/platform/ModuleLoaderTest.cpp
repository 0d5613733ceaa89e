/*
 * Checks the module loader on the running system: a system library is loaded and called through a
 * symbol looked up by name, a missing symbol yields null while a missing module raises, and an
 * address is traced back to its file.
 */
#include "platform/ModuleLoader.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include "platform/win32/Win32Services.h"
#else
#include "platform/posix/PosixServices.h"
#endif

#include <cmath>

namespace platform {
namespace {

#ifdef _WIN32
constexpr const char* kMathLibrary = "msvcrt.dll";
constexpr const char* kMissingModule = "Z:\\nonexistent\\nothing.dll";
#else
constexpr const char* kMathLibrary = "libm.so.6";
constexpr const char* kMissingModule = "/nonexistent/libnothing.so";
#endif

TEST(ModuleLoaderTest, LoadsAModuleAndFindsItsSymbols) {
  auto module = SystemModuleLoader().Load(kMathLibrary);
  // Symbol returns an untyped address, so the cast must match the real signature of cos.
  auto cosine = reinterpret_cast<double (*)(double)>(module->Symbol("cos"));
  ASSERT_NE(cosine, nullptr);
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(module->Symbol("no_such_symbol_here"), nullptr);
}

TEST(ModuleLoaderTest, MissingModuleRaisesWithTheReason) {
  try {
    SystemModuleLoader().Load(kMissingModule);
    FAIL();
  } catch (const EModuleError& e) {
    EXPECT_NE(std::string(e.what()).find(kMissingModule), std::string::npos);
  }
}

TEST(ModuleLoaderTest, ModulePathOfCodeIsTheAbsolutePathOfItsFile) {
  // Static, so that its address lies in the test program's own image and not on the stack.
  static int marker = 0;
  const std::string path = ModulePathOf(&marker);
  ASSERT_FALSE(path.empty());
#ifdef _WIN32
  EXPECT_EQ(path.substr(1, 2), ":\\");
#else
  EXPECT_EQ(path.front(), '/');
#endif
  EXPECT_NE(path.find("platform_moduleloader_tests"), std::string::npos);
}

}  // namespace
}  // namespace platform
