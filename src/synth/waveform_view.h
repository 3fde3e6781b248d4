// The generated-waveform view under each canvas: one channel of the block as a green curve over
// fixed axes from -1 to 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/gdi/canvas.h"

namespace synth {

// One channel of a block: `count` samples `stride` apart from `first`.
struct SampleSequence {
  const std::int16_t* first;
  int stride;
  int count;
  std::int16_t operator[](int i) const { return first[static_cast<std::ptrdiff_t>(i) * stride]; }
};

// Draws the whole view on `canvas`: background, axes, ticks and labels, the curve of one second
// of `samples` and the caption. `scale` widens the time axis: 1 spans the second over the view,
// 10 shows its first tenth ten times wider.
void DrawWaveformView(gdi::Canvas& canvas, const SampleSequence& samples, int sampleRate, int scale,
                      const std::string& caption);

}  // namespace synth
