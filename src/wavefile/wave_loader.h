// Reading a WAV file whole: the chunk walk of the Open command, the format checks, and the data
// chunk read into memory. Nothing here touches the program's state, so a refused file replaces
// nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/sample_vector.h"
#include "platform/audio/wave_format.h"
#include "wavefile/byte_source.h"
#include "wavefile/file_result.h"

namespace wavefile {

constexpr std::uint32_t kMaxWaveRate = 48000;

struct LoadedWave {
  // The first 18 bytes of the "fmt " chunk; a field that the chunk does not hold whole is 0.
  audio::WaveFormatEx format;
  // The data chunk byte for byte: the bytes the file really holds, at most the declared size.
  SampleVector data;
  std::uint32_t dataBytes = 0;
};

// The data chunk is read in pieces of this size.
constexpr std::uint64_t kLoadPieceBytes = std::uint64_t{8} << 20;

// Walks the chunks, checks the format (16 bits, 1 to kMaxWaveRate Hz, mono or stereo) and reads
// the data chunk, telling `progress` on the calling thread after each of its pieces and at the
// end. Where there is a second core, a helper thread reads every other piece.
Result<LoadedWave> LoadWave(ByteSource& source, const Progress& progress = {});
// `path` is UTF-8.
Result<LoadedWave> LoadWaveFile(const std::string& path, const Progress& progress = {});

}  // namespace wavefile
