// Fuzz target: any text either fails to parse with a registry error, or
// parses into a tree that writes out and reads back equal.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/RegistryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  RegistryTree tree;
  try {
    tree = ParseRegistryFile(text, "fuzz.reg");
  } catch (const ERegistryException&) {
    return 0;
  }
  RegistryTree back = ParseRegistryFile(FormatRegistryFile(tree), "formatted.reg");
  if (!(back == tree)) __builtin_trap();
  return 0;
}
