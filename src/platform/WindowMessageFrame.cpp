// Encoding and decoding the window message frames.
#include "platform/WindowMessageFrame.h"

#include <cstring>

#include "base/Coding.h"

namespace platform {
namespace {

// Turns window message headers and replies into fixed-size byte arrays and back. Fields sit at
// fixed offsets that the encoder and decoder of each frame must share, and a different magic tells
// requests from replies. Encoding writes what it is given without checking it; the rules on kind,
// data and length are enforced when a request is decoded.
constexpr uint8_t kRequestMagic[4] = {'M', 'V', 'W', 'M'};
constexpr uint8_t kReplyMagic[4] = {'M', 'V', 'W', 'R'};

}  // namespace

std::array<uint8_t, kRequestHeaderSize> EncodeRequestHeader(const RequestHeader& header) {
  // Zero-filling gives the gaps at bytes 6 to 7, 12 to 15 and 44 to 47 a defined value; the
  // decoder does not look at them.
  std::array<uint8_t, kRequestHeaderSize> bytes{};
  std::memcpy(bytes.data(), kRequestMagic, 4);
  bytes[4] = kFrameVersion;
  bytes[5] = header.Kind;
  base::EncodeFixed32(bytes.data() + 8, header.Msg);
  base::EncodeFixed64(bytes.data() + 16, static_cast<uint64_t>(header.wParam));
  // Widening a signed lParam keeps its sign, so -1 travels as 64 one bits and decodes to -1 again.
  base::EncodeFixed64(bytes.data() + 24, static_cast<uint64_t>(header.lParam));
  base::EncodeFixed64(bytes.data() + 32, header.DwData);
  base::EncodeFixed32(bytes.data() + 40, header.DataLength);
  return bytes;
}

std::optional<RequestHeader> DecodeRequestHeader(std::span<const uint8_t> bytes) {
  // The exact size is checked first because every read below relies on it.
  if (bytes.size() != kRequestHeaderSize) return std::nullopt;
  if (std::memcmp(bytes.data(), kRequestMagic, 4) != 0 || bytes[4] != kFrameVersion) {
    return std::nullopt;
  }
  RequestHeader header;
  header.Kind = bytes[5];
  header.Msg = base::DecodeFixed32(bytes.data() + 8);
  header.wParam = static_cast<WPARAM>(base::DecodeFixed64(bytes.data() + 16));
  header.lParam = static_cast<LPARAM>(base::DecodeFixed64(bytes.data() + 24));
  header.DwData = base::DecodeFixed64(bytes.data() + 32);
  header.DataLength = base::DecodeFixed32(bytes.data() + 40);
  if (header.Kind != kFrameKindSend && header.Kind != kFrameKindPost) return std::nullopt;
  bool copyData = header.Msg == WM_COPYDATA;
  if (copyData && header.Kind != kFrameKindSend) return std::nullopt;
  if (!copyData && (header.DataLength != 0 || header.DwData != 0)) return std::nullopt;
  // The length comes from the other side, so it is bounded here, before a caller gets to use it;
  // exactly kMaxCopyDataBytes still passes.
  if (header.DataLength > kMaxCopyDataBytes) return std::nullopt;
  return header;
}

std::array<uint8_t, kReplySize> EncodeReply(LRESULT result) {
  std::array<uint8_t, kReplySize> bytes{};
  std::memcpy(bytes.data(), kReplyMagic, 4);
  base::EncodeFixed64(bytes.data() + 8, static_cast<uint64_t>(result));
  return bytes;
}

std::optional<LRESULT> DecodeReply(std::span<const uint8_t> bytes) {
  // The size test comes first, so the comparison and the read at offset 8 stay within the bytes.
  if (bytes.size() != kReplySize || std::memcmp(bytes.data(), kReplyMagic, 4) != 0) {
    return std::nullopt;
  }
  return static_cast<LRESULT>(base::DecodeFixed64(bytes.data() + 8));
}

}  // namespace platform
