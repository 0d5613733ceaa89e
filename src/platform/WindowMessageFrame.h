// The frames that carry one window message between processes: a 48-byte
// request header (followed by the WM_COPYDATA bytes) and a 16-byte reply,
// little-endian, with their encode and decode.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/WindowMessages.h"

namespace platform {

constexpr size_t kRequestHeaderSize = 48;
constexpr size_t kReplySize = 16;
constexpr uint8_t kFrameVersion = 1;
constexpr uint8_t kFrameKindSend = 1;  // a reply is awaited
constexpr uint8_t kFrameKindPost = 2;  // no reply
// The most WM_COPYDATA bytes one message may carry.
constexpr uint32_t kMaxCopyDataBytes = 16u << 20;

struct RequestHeader {
  uint8_t Kind = kFrameKindSend;
  UINT Msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;        // 0 for WM_COPYDATA
  uint64_t DwData = 0;      // WM_COPYDATA only
  uint32_t DataLength = 0;  // WM_COPYDATA only

  bool operator==(const RequestHeader&) const = default;
};

std::array<uint8_t, kRequestHeaderSize> EncodeRequestHeader(const RequestHeader& header);
// nullopt for a wrong size, magic, version or kind, data on a message other
// than WM_COPYDATA, a posted WM_COPYDATA, or more than kMaxCopyDataBytes.
std::optional<RequestHeader> DecodeRequestHeader(std::span<const uint8_t> bytes);

std::array<uint8_t, kReplySize> EncodeReply(LRESULT result);
std::optional<LRESULT> DecodeReply(std::span<const uint8_t> bytes);

}  // namespace platform
