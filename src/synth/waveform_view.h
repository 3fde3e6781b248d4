// The generated-waveform view under each canvas: one channel of the block as a green curve over
// fixed axes from -1 to 1.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/audio/interleaved.h"
#include "platform/gdi/canvas.h"

namespace synth {

// Draws the whole view on `canvas`: background, axes, ticks and labels, the curve of one second
// of one channel of `block` (as much of it as the block holds) and the caption. `scale` widens
// the time axis: 1 spans the second over the view, 10 shows its first tenth ten times wider.
void DrawWaveformView(gdi::Canvas& canvas, std::span<const std::int16_t> block,
                      audio::ChannelLayout channel, int sampleRate, int scale,
                      const std::string& caption);

}  // namespace synth
