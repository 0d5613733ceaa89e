// Incremental reader of a movie file's header: signature, version, stage size,
// frame rate and frame count. It only reads the header; no movie code is run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace window {

enum class TSwfKind { skUncompressed, skZlib, skLzma };

struct TSwfHeader {
  TSwfKind Kind = TSwfKind::skUncompressed;
  int Version = 0;
  std::uint32_t FileLength = 0;  // length of the uncompressed movie as the file states it
  int StageWidth = 0;            // pixels (the file stores twips, 20 per pixel)
  int StageHeight = 0;
  double FrameRate = 0;  // frames per second
  int FrameCount = 0;
};

// "FWS", "CWS zlib" or "ZWS LZMA".
std::string KindText(TSwfKind kind);

class SwfHeaderReader {
 public:
  enum class TState { stNeedMore, stDone, stFailed };

  // Gives up after this many input bytes without a complete header.
  static constexpr std::size_t kMaxInput = 64 * 1024;

  SwfHeaderReader();
  ~SwfHeaderReader();
  SwfHeaderReader(const SwfHeaderReader&) = delete;
  SwfHeaderReader& operator=(const SwfHeaderReader&) = delete;

  // Feeds the next bytes of the file; once done or failed, further input is ignored.
  TState Feed(const void* data, std::size_t size);
  // The end of the file was reached: a header still incomplete fails.
  TState Finish();
  TState State() const { return state_; }
  const TSwfHeader& Header() const { return header_; }
  const std::string& Error() const { return error_; }

 private:
  struct Decoder;
  TState Fail(std::string why);
  TState ParseBody();
  // Decodes one compressed byte into body_; false (and failed) on damaged data.
  bool DecodeByte(std::uint8_t byte);

  TState state_ = TState::stNeedMore;
  TSwfHeader header_;
  std::string error_;
  std::vector<std::uint8_t> prefix_;  // the 8 plain bytes (12 + 5 for LZMA)
  std::vector<std::uint8_t> body_;    // decompressed bytes after the prefix
  std::size_t consumed_ = 0;
  std::unique_ptr<Decoder> decoder_;
};

// The lines a movie preview shows below the file name once the header is read, in the
// window's language: kind and version, stage size, frame rate and frame count.
std::vector<std::string> SwfPreviewLines(const TSwfHeader& header);

// Reads a whole buffer at once (convenience for tests and tools).
SwfHeaderReader::TState ReadSwfHeader(const std::vector<std::uint8_t>& bytes, TSwfHeader& header);

}  // namespace window
