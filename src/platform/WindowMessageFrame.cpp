// Encoding and decoding the window message frames.
#include "platform/WindowMessageFrame.h"

#include <cstring>

namespace platform {
namespace {

constexpr uint8_t kRequestMagic[4] = {'M', 'V', 'W', 'M'};
constexpr uint8_t kReplyMagic[4] = {'M', 'V', 'W', 'R'};

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get32(const uint8_t* p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
uint64_t Get64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

}  // namespace

std::array<uint8_t, kRequestHeaderSize> EncodeRequestHeader(const RequestHeader& header) {
  std::array<uint8_t, kRequestHeaderSize> bytes{};
  std::memcpy(bytes.data(), kRequestMagic, 4);
  bytes[4] = kFrameVersion;
  bytes[5] = header.Kind;
  Put32(bytes.data() + 8, header.Msg);
  Put64(bytes.data() + 16, static_cast<uint64_t>(header.wParam));
  Put64(bytes.data() + 24, static_cast<uint64_t>(header.lParam));
  Put64(bytes.data() + 32, header.DwData);
  Put32(bytes.data() + 40, header.DataLength);
  return bytes;
}

std::optional<RequestHeader> DecodeRequestHeader(std::span<const uint8_t> bytes) {
  if (bytes.size() != kRequestHeaderSize) return std::nullopt;
  if (std::memcmp(bytes.data(), kRequestMagic, 4) != 0 || bytes[4] != kFrameVersion) {
    return std::nullopt;
  }
  RequestHeader header;
  header.Kind = bytes[5];
  header.Msg = Get32(bytes.data() + 8);
  header.wParam = static_cast<WPARAM>(Get64(bytes.data() + 16));
  header.lParam = static_cast<LPARAM>(Get64(bytes.data() + 24));
  header.DwData = Get64(bytes.data() + 32);
  header.DataLength = Get32(bytes.data() + 40);
  if (header.Kind != kFrameKindSend && header.Kind != kFrameKindPost) return std::nullopt;
  bool copyData = header.Msg == WM_COPYDATA;
  if (copyData && header.Kind != kFrameKindSend) return std::nullopt;
  if (!copyData && (header.DataLength != 0 || header.DwData != 0)) return std::nullopt;
  if (header.DataLength > kMaxCopyDataBytes) return std::nullopt;
  return header;
}

std::array<uint8_t, kReplySize> EncodeReply(LRESULT result) {
  std::array<uint8_t, kReplySize> bytes{};
  std::memcpy(bytes.data(), kReplyMagic, 4);
  Put64(bytes.data() + 8, static_cast<uint64_t>(result));
  return bytes;
}

std::optional<LRESULT> DecodeReply(std::span<const uint8_t> bytes) {
  if (bytes.size() != kReplySize || std::memcmp(bytes.data(), kReplyMagic, 4) != 0) {
    return std::nullopt;
  }
  return static_cast<LRESULT>(Get64(bytes.data() + 8));
}

}  // namespace platform
