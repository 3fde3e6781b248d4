/*
 * Builds the 44-byte WAV header and streams samples through a ReplacingFile. WriteHeader starts
 * the file, records the byte count the header announces, claims that room and appends the header.
 * Samples follow as little-endian pairs. CloseWaveFile hands the recorded count to Finish, which
 * fails the file when the bytes written differ.
 */
#include "wavefile/wave_writer.h"

#include <bit>
#include <cerrno>

namespace wavefile {

namespace {

void Put16(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
void Put32(unsigned char* p, std::uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}
void PutId(unsigned char* p, const char* id) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(id[i]);
}

}  // namespace

std::array<unsigned char, kWaveHeaderBytes> WaveHeaderBytes(const WaveParams& params,
                                                            int channels) {
  const auto n = static_cast<std::uint32_t>(params.frameCount);
  const auto rate = static_cast<std::uint32_t>(params.sampleRate);
  const auto bits = static_cast<std::uint32_t>(params.bitsPerSample);
  const std::uint32_t ch = channels == 2 ? 2u : 1u;
  // Every sample counts as 2 bytes whatever the bits field says. The RIFF size adds the 36 header
  // bytes after its own 8: 1000 stereo frames give 4000 and 4036.
  const std::uint32_t dataSize = 2u * ch * n;
  std::array<unsigned char, kWaveHeaderBytes> h{};
  PutId(&h[0], "RIFF");
  Put32(&h[4], dataSize + 36u);
  PutId(&h[8], "WAVE");
  PutId(&h[12], "fmt ");
  Put32(&h[16], 16);
  Put16(&h[20], 1);
  Put16(&h[22], ch);
  Put32(&h[24], rate);
  // 44100 Hz, 16 bits, stereo: 44100 x 16 / 8 x 2 = 176400 bytes a second, and a block of 16 / 8 x
  // 2 = 4.
  Put32(&h[28], (rate * bits) / 8u * ch);
  Put16(&h[32], bits / 8u * ch);
  Put16(&h[34], bits & 0xFFFFu);
  PutId(&h[36], "data");
  Put32(&h[40], dataSize);
  return h;
}

std::int16_t WaveSampleFromDouble(double x) {
  // Maps -1.0 .. +1.0 onto 0 .. 65536, and the 0.5 added before the truncating cast rounds half
  // up. 0.0 gives 32768 and so 0; +1.0 clamps to 65535 and so 32767.
  double y = (x + 1.0) * 0.5 * 65536.0;
  if (y > 65535.0) {
    y = 65535.0;
  } else if (!(y >= 0.0)) {  // also catches a NaN, which would make the cast below undefined
    y = 0.0;
  }
  const auto u = static_cast<std::int32_t>(y + 0.5);
  return static_cast<std::int16_t>(u - 32768);
}

void WaveWriter::WriteHeader(const WaveParams& params, const std::string& path, int channels) {
  const auto data = std::uint64_t{2} * static_cast<std::uint32_t>(channels) *
                    static_cast<std::uint64_t>(static_cast<std::uint32_t>(params.frameCount));
  // Create comes before the size check, so a failure of Create is the one kept.
  file_.Create(path);
  expectedBytes_ = kWaveHeaderBytes + data;
  // Sizes beyond 32 bits cannot be written in the header: refused rather than wrapped.
  if (params.frameCount < 0 || data + 36 > 0xFFFFFFFFu) {
    file_.Fail({Fault::TooLarge, "too many frames for a WAV file:", path, EFBIG, 0});
    return;
  }
  // The whole file's room is claimed before any byte: 3 s of 44100 Hz stereo claim 44 + 529200 =
  // 529244 bytes.
  file_.Reserve(expectedBytes_);
  const auto header = WaveHeaderBytes(params, channels);
  file_.Append(header.data(), header.size());
}

void WaveWriter::WriteWaveHeaderMono(const WaveParams& params, const std::string& path) {
  WriteHeader(params, path, 1);
}

void WaveWriter::WriteWaveHeaderStereo(const WaveParams& params, const std::string& path) {
  WriteHeader(params, path, 2);
}

void WaveWriter::WriteWaveSample(double x) {
  const auto v = static_cast<std::uint16_t>(WaveSampleFromDouble(x));
  file_.AppendPair(static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8));
}

void WaveWriter::WriteWaveSamples(std::span<const std::int16_t> samples, const Progress& progress) {
  if constexpr (std::endian::native == std::endian::little) {
    // On a little-endian machine the values' bytes in memory are already in the file's order. Only
    // this path tells progress.
    file_.Append(samples.data(), samples.size_bytes(), progress);
  } else {
    for (std::int16_t s : samples) {
      const auto v = static_cast<std::uint16_t>(s);
      file_.AppendPair(static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8));
    }
  }
}

Result<void> WaveWriter::CloseWaveFile() {
  return file_.Finish(expectedBytes_);
}

}  // namespace wavefile
