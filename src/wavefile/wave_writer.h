// The WAV writer: a 44-byte header with both sizes computed in advance from the frame count, then
// signed 16-bit little-endian samples, then the close that puts the finished file in place. The
// first failure of a sequence is kept and returned by the close; the steps after it do nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "wavefile/file_result.h"
#include "wavefile/replacing_file.h"

namespace wavefile {

struct WaveParams {
  std::int32_t sampleRate = 0;
  std::int32_t bitsPerSample = 0;
  std::int32_t channels = 0;  // not read: the header writer called fixes the channel count
  std::int32_t frameCount = 0;
};

constexpr std::size_t kWaveHeaderBytes = 44;

// The header bytes for `channels` (1 or 2) channels.
std::array<unsigned char, kWaveHeaderBytes> WaveHeaderBytes(const WaveParams& params, int channels);
// The sample conversion: x = -1.0 .. +1.0 at a full scale of 32768, clamped, rounded half up.
std::int16_t WaveSampleFromDouble(double x);

// One WAV file being written: a header writer, then exactly the samples its frame count
// announces, then CloseWaveFile.
class WaveWriter {
 public:
  // Start a file at `path` (UTF-8) and write its header.
  void WriteWaveHeaderMono(const WaveParams& params, const std::string& path);
  void WriteWaveHeaderStereo(const WaveParams& params, const std::string& path);
  // Appends one sample, converted.
  void WriteWaveSample(double x);
  // Appends samples as they are: the same bytes as WriteWaveSample(v / 32768.0) for each v.
  void WriteWaveSamples(std::span<const std::int16_t> samples, const Progress& progress = {});
  // Completes the file and puts it in place; or the first failure of the sequence, and the
  // target as it was. A file that holds other than the header says is a failure.
  Result<void> CloseWaveFile();
  // What the file could not keep of the owner and group of the file it replaced.
  NotKept notKept() const { return file_.notKept(); }

 private:
  void WriteHeader(const WaveParams& params, const std::string& path, int channels);

  ReplacingFile file_;
  std::uint64_t expectedBytes_ = 0;
};

}  // namespace wavefile
