// Wavetable files as synthesizers load them: a mono 16-bit WAV file whose `clm ` chunk, between
// `fmt ` and `data`, tells the frame size ("<!>2048 ..."), so the data is read as frames of one
// cycle each rather than as one long sample.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "wavefile/file_result.h"

namespace wavefile {

// The text of the `clm ` chunk for frames of `frameSize` samples.
std::string WavetableMarker(int frameSize);

// Writes `samples` (whole frames of `frameSize`) as a 44100 Hz mono wavetable, replacing `path`
// safely as a save does.
Result<void> WriteWavetableFile(const std::string& path, std::span<const std::int16_t> samples,
                                int frameSize);

}  // namespace wavefile
