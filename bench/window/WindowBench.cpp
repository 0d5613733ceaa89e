// The Flash list window beside its anchors, measured in the same run:
//  - movie header reading (our incremental reader) against one bare zlib or
//    LZMA call decoding the same header bytes;
//  - building the window with 20 movies against a plain dialog holding the
//    same number of bare frames and check boxes.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#ifdef MOVIRO_HAVE_LZMA
#include <lzma.h>
#endif

#include "window/SwfHeader.h"
#include "window/UnitShowAllSwf.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes kBody = {0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00, 0x00, 0x18,
                     0x01, 0x00, 0x44, 0x11, 0x08, 0x00, 0x00, 0x00, 0x43, 0x02, 0xFF};

// The first letter selects the packing the reader will meet: 'C' gives CWS, followed by zlib data,
// and 'Z' gives ZWS, followed by LZMA data.
Bytes Prefix(char first) {
  return {static_cast<std::uint8_t>(first), 'W', 'S', 10, 30, 0, 0, 0};
}

Bytes ZlibPacked() {
  uLongf size = compressBound(kBody.size());
  Bytes packed(size);
  compress(packed.data(), &size, kBody.data(), kBody.size());
  // compress has replaced the worst-case size with the real one, so the unused tail is cut off
  // here.
  packed.resize(size);
  return packed;
}

void BM_AnchorZlibInflate(benchmark::State& state) {
  const Bytes packed = ZlibPacked();
  std::uint8_t out[32];
  for (auto _ : state) {
    // The braces zero the struct, which makes zlib use its own allocator. Setting up and ending
    // the decoder lie inside the loop, so the anchor pays for a new one in each pass.
    z_stream zs{};
    inflateInit(&zs);
    zs.next_in = const_cast<Bytef*>(packed.data());
    zs.avail_in = static_cast<uInt>(packed.size());
    zs.next_out = out;
    // One byte fewer than the 22 of kBody, so inflate stops because the output is full, before the
    // end of the stream. inflateEnd releases the state all the same.
    zs.avail_out = 21;
    inflate(&zs, Z_NO_FLUSH);
    inflateEnd(&zs);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_AnchorZlibInflate);

void BM_ReadZlibHeader(benchmark::State& state) {
  Bytes file = Prefix('C');
  const Bytes packed = ZlibPacked();
  // The packed bytes follow the eight-byte prefix directly; the LZMA file below has more in
  // between.
  file.insert(file.end(), packed.begin(), packed.end());
  for (auto _ : state) {
    window::TSwfHeader header;
    benchmark::DoNotOptimize(window::ReadSwfHeader(file, header));
  }
}
BENCHMARK(BM_ReadZlibHeader);

#ifdef MOVIRO_HAVE_LZMA
struct LzmaSample {
  std::uint8_t Props[5];
  Bytes Packed;
  lzma_options_lzma Options;
};

LzmaSample LzmaPacked() {
  LzmaSample s{};
  lzma_lzma_preset(&s.Options, 6);
  // Must come after the preset, which fills in the whole struct, and before the properties are
  // encoded, so that Props and the encoder agree on the dictionary size.
  s.Options.dict_size = 64 * 1024;
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &s.Options}, {LZMA_VLI_UNKNOWN, nullptr}};
  lzma_properties_encode(&filters[0], s.Props);
  lzma_stream stream = LZMA_STREAM_INIT;
  if (lzma_raw_encoder(&stream, filters) != LZMA_OK) std::abort();
  s.Packed.resize(256);
  stream.next_in = kBody.data();
  stream.avail_in = kBody.size();
  stream.next_out = s.Packed.data();
  stream.avail_out = s.Packed.size();
  // All the input and ample room are given at once, so one call with LZMA_FINISH has to reach the
  // end of the stream; any other result means the sample is unusable.
  if (lzma_code(&stream, LZMA_FINISH) != LZMA_STREAM_END) std::abort();
  // avail_out is the room left over: with 220 of the 256 bytes unused, the sample would be cut to
  // 36.
  s.Packed.resize(s.Packed.size() - stream.avail_out);
  lzma_end(&stream);
  return s;
}

void BM_AnchorLzmaDecode(benchmark::State& state) {
  LzmaSample s = LzmaPacked();
  // Built anew around this copy of the options, since the list inside LzmaPacked pointed to that
  // function's own. s is not const because the filter takes a plain void pointer.
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &s.Options}, {LZMA_VLI_UNKNOWN, nullptr}};
  std::uint8_t out[32];
  for (auto _ : state) {
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_decoder(&stream, filters) != LZMA_OK) std::abort();
    stream.next_in = s.Packed.data();
    stream.avail_in = s.Packed.size();
    stream.next_out = out;
    // Again 21 of the 22 bytes, the same amount as in the zlib anchor, so the decoder stops on a
    // full output.
    stream.avail_out = 21;
    benchmark::DoNotOptimize(lzma_code(&stream, LZMA_RUN));
    lzma_end(&stream);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_AnchorLzmaDecode);

void BM_ReadLzmaHeader(benchmark::State& state) {
  const LzmaSample s = LzmaPacked();
  Bytes file = Prefix('Z');
  const auto size = static_cast<std::uint32_t>(s.Packed.size());
  // The packed size goes in lowest byte first: 300 would become 2C 01 00 00. The order is prefix,
  // size, the five property bytes, then the packed data.
  for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
  file.insert(file.end(), s.Props, s.Props + 5);
  file.insert(file.end(), s.Packed.begin(), s.Packed.end());
  for (auto _ : state) {
    window::TSwfHeader header;
    benchmark::DoNotOptimize(window::ReadSwfHeader(file, header));
  }
}
BENCHMARK(BM_ReadLzmaHeader);
#endif

// Answers the window without touching the real desktop: questions are declined, no folder is
// chosen and no program is found.
class NullDesktop : public window::IDesktop {
 public:
  void ShowMessage(const std::string&) override {}
  void ShowError(const std::string&) override {}
  bool Confirm(const std::string&, const std::string&) override { return false; }
  void SetClipboardText(const std::string&) override {}
  void OpenUrl(const std::string&) override {}
  void StartProgram(const std::string&, const std::vector<std::string>&) override {}
  std::string BrowseForFolder(const std::string&, const std::string&, const std::string&) override {
    return {};
  }
  bool ProgramExists(const std::string&) const override { return false; }
};

class NullCompanion : public window::ICompanionPort {
 public:
  void SendAddDownloads(const std::vector<std::string>&, std::int32_t) override {}
};

constexpr int kMovies = 20;

void BM_AnchorPlainDialog(benchmark::State& state) {
  for (auto _ : state) {
    QDialog dialog;
    for (int k = 0; k < kMovies; ++k) {
      auto* cell = new QFrame(&dialog);
      // Two columns, ten rows: k = 3 lands at x = 168, y = 188. Steps of 164 and 184 leave gaps of
      // 4 between frames of 160 by 180.
      cell->setGeometry(4 + 164 * (k % 2), 4 + 184 * (k / 2), 160, 180);
      new QCheckBox(QStringLiteral("clip.swf"), cell);
      // Owned by the frame, as the frame is by the dialog; leaving the scope deletes them all, and
      // that is timed too.
      new QWidget(cell);
    }
    benchmark::DoNotOptimize(&dialog);
  }
}
BENCHMARK(BM_AnchorPlainDialog);

void BM_BuildWindow(benchmark::State& state) {
  NullDesktop desktop;
  NullCompanion companion;
  window::TFormShowAllSwfServices services;
  services.Desktop = &desktop;
  services.Companion = &companion;
  std::vector<std::string> urls;
  // Not web or file addresses: no header is fetched, only the controls are built.
  for (int k = 0; k < kMovies; ++k) urls.push_back("movie:" + std::to_string(k) + "/clip.swf");
  for (auto _ : state) {
    window::TFormShowAllSwf form(services);
    // The addresses have to be set first, as BuildFlashItems builds its items from them.
    form.SetUrls(urls);
    form.BuildFlashItems();
    benchmark::DoNotOptimize(&form);
  }
}
BENCHMARK(BM_BuildWindow);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt goes first and takes out the arguments it knows, changing argc; benchmark::Initialize then
  // sees the rest. The application must also exist before any benchmark creates a widget.
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
