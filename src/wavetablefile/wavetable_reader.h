// Wavetables and single cycles made elsewhere, read to be redrawn: a WAV file (8-, 16-, 24- or
// 32-bit PCM or 32-bit float, any rate, the first channel of several) read through libsndfile,
// or a ".wt" file ("vawt" header). The samples keep their level on the 16-bit scale, and the
// frame size comes from the file's own word where it has one (a `clm ` chunk "<!>N", the .wt
// header), else from the length; a length that tells nothing is left for the user to choose.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wavefile/byte_source.h"
#include "wavefile/file_result.h"

namespace wavetablefile {

// The most frames a table may hold, and the most bytes of samples a file may declare: larger
// ones are refused from their headers, before the samples are read.
constexpr int kMostFrames = 4096;
constexpr std::uint64_t kMostSampleBytes = std::uint64_t{64} << 20;
// The frame sizes offered when the length tells none.
constexpr int kOfferedFrameSizes[] = {256, 512, 1024, 2048, 4096};

// Why a file is refused.
enum class Refusal {
  None,
  NotWavetable,        // neither a WAV file nor a .wt file
  UnsupportedSamples,  // a WAV sample format other than 8/16/24/32-bit PCM or 32-bit float
  MarkerZero,          // the `clm ` chunk says frames of 0 samples
  MarkerTooLarge,      // ... of more samples than the file holds
  MarkerNotNumber,     // ... "<!>" with no number after it
  NoSamples,
  FrameDoesNotDivide,  // the frame size leaves part of a frame at the end
  CountsDisagree,      // a .wt header whose frame size and count do not match its data
  DeclaredBeyondFile,  // a chunk that says it runs past the end of the file
  TooManyFrames,       // more than kMostFrames
  TooLarge,            // more than kMostSampleBytes of samples
};

struct Wavetable {
  Refusal refusal = Refusal::None;
  // The number at fault for a refusal: the marker's frame size, the frame size that does not
  // divide, the frame count, the bytes declared.
  std::uint64_t detail = 0;
  // True when the length tells no frame size: `choices` holds the offered sizes that divide
  // the samples into at most kMostFrames frames (the whole file as one cycle is always possible).
  bool ask = false;
  std::vector<int> choices;
  int frameSize = 0;  // for a table: the samples of one frame
  // The first channel, on the 16-bit scale; read for a table and for a question.
  std::vector<std::int16_t> samples;

  bool ok() const { return refusal == Refusal::None && !ask; }
  int FrameCount() const {
    return frameSize > 0 ? static_cast<int>(samples.size() / static_cast<std::size_t>(frameSize))
                         : 0;
  }
};

// Reads the table `source` holds (an error only when the source cannot be read). `frameSize` other
// than 0 overrides the file's word and the guess; it must divide the samples.
wavefile::Result<Wavetable> ReadWavetable(wavefile::ByteSource& source, int frameSize = 0);

// The same from a file. Only a file that cannot be opened or read is an error; a file read that
// is no table comes back refused.
wavefile::Result<Wavetable> ReadWavetableFile(const std::string& path, int frameSize = 0);

// A question answered: the table cut into frames of `frameSize` (the whole length for one
// cycle), or refused when that size does not divide it or gives too many frames.
Wavetable WithFrameSize(Wavetable table, int frameSize);

// The frame size the length alone gives: one cycle up to 4096 samples, 256 for 16384 samples (a
// bank of 64), 2048 for a multiple of 2048; 0 when it gives none.
int GuessedFrameSize(std::uint64_t length);

// One line saying why `table` was refused or what it asks, for the command line.
std::string RefusalText(const Wavetable& table);

}  // namespace wavetablefile
