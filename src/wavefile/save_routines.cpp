/*
 * Saves a generated block or a loaded file's samples as a WAV file through WaveWriter. The header
 * comes first, with the frame count fixed in advance, then the samples, then Outcome closes the
 * file. Samples go through WaveSampleFromDouble as v / 32768, which gives back each 16-bit value
 * unchanged.
 */
#include "wavefile/save_routines.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "wavefile/wave_writer.h"

namespace wavefile {

namespace {

constexpr double kFullScale = 32768.0;

void WriteHeader(WaveWriter& writer, bool stereo, const WaveParams& params,
                 const std::string& path) {
  if (stereo) {
    writer.WriteWaveHeaderStereo(params, path);
  } else {
    writer.WriteWaveHeaderMono(params, path);
  }
}

SaveOutcome Outcome(WaveWriter& writer) {
  const Result<void> closed = writer.CloseWaveFile();
  // notKept is filled only when the file was put in place.
  if (!closed) return {SaveResultFailed, closed.error(), {}};
  return {SaveResultOk, std::nullopt, writer.notKept()};
}

}  // namespace

SaveOutcome SaveGeneratedBlock(const std::string& path, std::span<const std::int16_t> block,
                               std::int32_t sampleRate, int stereo) {
  WaveWriter writer;
  WaveParams params;
  params.sampleRate = sampleRate;
  params.bitsPerSample = 16;
  params.frameCount = 3 * sampleRate;
  WriteHeader(writer, stereo != 0, params, path);
  // A block shorter than channels x sampleRate values gives fewer samples than the header's 3 x
  // sampleRate frames announce, and the close then fails the save.
  const std::size_t values =
      std::min(block.size(), static_cast<std::size_t>(stereo != 0 ? 2 : 1) *
                                 static_cast<std::size_t>(std::max(sampleRate, 0)));
  for (int repeat = 0; repeat < 3; ++repeat) {
    for (std::size_t i = 0; i < values; ++i) writer.WriteWaveSample(block[i] / kFullScale);
  }
  return Outcome(writer);
}

SaveOutcome SaveLoadedData(const std::string& path, const LoadedFile& file, int stereo,
                           const Progress& progress) {
  const audio::WaveFormatEx& format = file.format;
  // Checked first: the frame count below divides by it.
  if (file.frameBytes == 0) {
    return {SaveResultFailed,
            FileError{Fault::WriteFailed, "the opened file's frames have no size:", path, 0, 0},
            {}};
  }
  const double divisor = format.wBitsPerSample == 8 ? 2.0 : 1.0;
  // 8-bit data counts half: 1000 bytes of 8-bit mono give 1000 / 1 / 2 = 500 frames. The integer
  // division drops a partial frame first.
  const double frames = std::trunc((file.dataBytes / file.frameBytes) / divisor);
  // Refused before the cast to the header's signed 32-bit frame count.
  if (frames > std::numeric_limits<std::int32_t>::max()) {
    return {SaveResultFailed,
            FileError{Fault::TooLarge, "too many frames for a WAV file:", path, 0, 0},
            {}};
  }
  WaveWriter writer;
  WaveParams params;
  params.sampleRate = static_cast<std::int32_t>(format.nSamplesPerSec);
  params.bitsPerSample = format.wBitsPerSample;
  params.frameCount = static_cast<std::int32_t>(frames);
  WriteHeader(writer, stereo != 0, params, path);

  const std::int64_t count = params.frameCount;
  const int channels = stereo != 0 ? 2 : 1;
  const auto values = static_cast<std::uint64_t>(count) * static_cast<std::uint64_t>(channels);
  // When the data holds exactly what is written, in the order it is written, it goes out in
  // one piece: the same bytes as the sample writer gives for each value.
  if (format.wBitsPerSample == 16 && format.nChannels == channels && values * 2 <= file.dataBytes &&
      values <= file.data.size()) {
    writer.WriteWaveSamples(file.data.first(static_cast<std::size_t>(values)), progress);
  } else {
    // Each value comes from LoadedSample, so values past the data are 0. A mono file saved as
    // stereo writes each sample to both channels.
    for (std::int64_t i = 0; i < count; ++i) {
      writer.WriteWaveSample(LoadedSample(file, i, 0) / kFullScale);
      if (stereo != 0) writer.WriteWaveSample(LoadedSample(file, i, 1) / kFullScale);
    }
  }
  return Outcome(writer);
}

int LoadedSample(const LoadedFile& file, std::int64_t frame, int channel) {
  if (frame < 0) return 0;
  const audio::WaveFormatEx& format = file.format;
  if (format.wBitsPerSample != 8 && format.wBitsPerSample != 16) return 0;
  std::int64_t index = 0;
  if (format.nChannels == 1) {
    index = frame;
  } else if (format.nChannels == 2) {
    index = 2 * frame + channel;
  } else {
    return 0;
  }
  // Never past the bytes that were loaded, whatever the format claims.
  const auto i = static_cast<std::uint64_t>(index);
  // A value counts only when both its bytes were loaded: with 5 bytes, index 2 needs (2 + 1) x 2 =
  // 6 > 5 and gives 0.
  if (index < 0 || (i + 1) * 2 > file.dataBytes || i >= file.data.size()) return 0;
  return file.data[static_cast<std::size_t>(i)];
}

}  // namespace wavefile
