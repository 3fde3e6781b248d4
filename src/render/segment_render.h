// Drawing one tenth of a second of the block into a segment picture, so that the user sees a
// loaded second as a painted waveform: ten samples to a column, each joined to the last by a
// thin black line, positive samples above the middle row.
#pragma once

#include <cstdint>
#include <span>

#include "platform/audio/interleaved.h"
#include "platform/gdi/canvas.h"
#include "render/sample_row.h"

namespace render {

// Draws frames k * (sampleRate / 10) onward of the channel on `canvas`, from (leftMargin,
// rows.Mid()), sample i at column leftMargin + i / 10 and the row `rows` gives it. The pen is set
// to a thin black one and left where the last line ends. Touches nothing but the canvas, so
// several pictures can be drawn at once.
void RenderSegment(gdi::Canvas& canvas, std::span<const std::int16_t> block,
                   audio::ChannelLayout channel, int k, int sampleRate, int leftMargin,
                   const SampleRows& rows);

}  // namespace render
