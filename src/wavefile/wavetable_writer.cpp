/*
 * Builds a wavetable WAV file in memory and writes it whole. The plain mono 16-bit 44100 Hz header
 * is split after its `fmt ` chunk, and a `clm ` chunk holding WavetableMarker's text is spliced
 * in. The rest of that header and the samples follow, and the RIFF size is patched last because
 * the splice made the plain one too small. ReplacingFile's Create, Append and Finish then run in
 * that order.
 */
#include "wavefile/wavetable_writer.h"

#include <vector>

#include "wavefile/replacing_file.h"
#include "wavefile/wave_writer.h"

namespace wavefile {

namespace {

constexpr std::int32_t kWavetableRate = 44100;
// The RIFF header and the `fmt ` chunk of a plain header; its `data` chunk header follows them.
constexpr std::size_t kFormatEnd = 36;

void Put32(std::vector<unsigned char>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

std::string WavetableMarker(int frameSize) {
  return "<!>" + std::to_string(frameSize) + " 00000000 wavetable Sonoquill";
}

Result<void> WriteWavetableFile(const std::string& path, std::span<const std::int16_t> samples,
                                int frameSize) {
  const auto plain =
      WaveHeaderBytes({kWavetableRate, 16, 1, static_cast<std::int32_t>(samples.size())}, 1);
  const std::string marker = WavetableMarker(frameSize);
  const std::size_t markerBytes = marker.size() + marker.size() % 2;  // chunks pad to even

  std::vector<unsigned char> bytes(plain.begin(), plain.begin() + kFormatEnd);
  bytes.insert(bytes.end(), {'c', 'l', 'm', ' ', 0, 0, 0, 0});
  // The size counts the text alone; the pad byte of an odd length (29 characters stored in 30
  // bytes) stays out of it, as RIFF chunks require.
  Put32(bytes, bytes.size() - 4, static_cast<std::uint32_t>(marker.size()));
  bytes.insert(bytes.end(), marker.begin(), marker.end());
  bytes.resize(bytes.size() + markerBytes - marker.size(), 0);
  bytes.insert(bytes.end(), plain.begin() + kFormatEnd, plain.end());
  for (const std::int16_t s : samples) {
    const auto v = static_cast<std::uint16_t>(s);
    bytes.push_back(static_cast<unsigned char>(v));
    bytes.push_back(static_cast<unsigned char>(v >> 8));
  }
  // Everything after the RIFF id and its own size field.
  Put32(bytes, 4, static_cast<std::uint32_t>(bytes.size() - 8));

  ReplacingFile file;
  file.Create(path);
  file.Append(bytes.data(), bytes.size());
  return file.Finish(bytes.size());
}

}  // namespace wavefile
