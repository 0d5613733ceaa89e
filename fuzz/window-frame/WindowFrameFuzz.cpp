// Fuzz target: a received request header or reply either is refused or
// decodes to values that encode and decode back the same.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/WindowMessageFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform;
  std::span<const uint8_t> bytes(data, size);
  if (auto header = DecodeRequestHeader(bytes)) {
    auto again = DecodeRequestHeader(EncodeRequestHeader(*header));
    if (!again || !(*again == *header)) __builtin_trap();
    if (header->Msg != WM_COPYDATA && header->DataLength != 0) __builtin_trap();
    if (header->DataLength > kMaxCopyDataBytes) __builtin_trap();
  }
  if (auto reply = DecodeReply(bytes)) {
    if (DecodeReply(EncodeReply(*reply)) != reply) __builtin_trap();
  }
  return 0;
}
