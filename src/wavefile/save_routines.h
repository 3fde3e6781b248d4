// The two routines behind the Save command: the generated block three times over, or the whole
// loaded file data. Each returns SaveResultOk or SaveResultFailed and, on failure, why.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/audio/wave_format.h"
#include "wavefile/file_result.h"
#include "wavefile/replacing_file.h"

constexpr int SaveResultOk = 1001;
constexpr int SaveResultFailed = 2001;

namespace wavefile {

struct SaveOutcome {
  int code = SaveResultOk;
  std::optional<FileError> failure;  // set exactly when code is SaveResultFailed
  NotKept notKept;                   // of the replaced file's owner and group
};

// The opened file's data as Save writes it back.
struct LoadedFile {
  audio::WaveFormatEx format;
  std::span<const std::int16_t> data;  // the samples held
  std::uint32_t dataBytes = 0;         // the bytes loaded
  std::uint32_t frameBytes = 0;        // channels x (bits per sample / 8)
};

// The first channels x sampleRate values of `block`, three times, at `sampleRate`; stereo is the
// channel setting's index (0 mono, anything else stereo).
SaveOutcome SaveGeneratedBlock(const std::string& path, std::span<const std::int16_t> block,
                               std::int32_t sampleRate, int stereo);
// Every whole frame of the file data with its rate and bits; stereo is the file's channel count
// minus 1 (0 mono, anything else stereo).
SaveOutcome SaveLoadedData(const std::string& path, const LoadedFile& file, int stereo,
                           const Progress& progress = {});
// Sample `channel` (0 left or mono, 1 right) of frame `frame`; 0 for a frame the data does not
// hold.
int LoadedSample(const LoadedFile& file, std::int64_t frame, int channel);

}  // namespace wavefile
