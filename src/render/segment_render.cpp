/*
 * Draws one tenth of a second of one channel through a LineChain, which merges the ten samples
 * that share each column.
 */
#include "render/segment_render.h"

#include "render/line_chain.h"

namespace render {

void RenderSegment(gdi::Canvas& canvas, std::span<const std::int16_t> block,
                   audio::ChannelLayout channel, int k, int sampleRate, int leftMargin,
                   const SampleRows& rows) {
  canvas.pen = {gdi::kBlack, 1, gdi::PenStyle::Solid};
  canvas.MoveTo(leftMargin, rows.Mid());
  const int frames = sampleRate / 10;
  LineChain chain(canvas);
  for (int i = 0; i < frames; ++i) {
    const auto index = static_cast<std::size_t>(channel.stride * (k * frames + i) + channel.offset);
    // At 48000 Hz that is 4800 frames over 480 columns.
    chain.LineTo(leftMargin + i / 10, rows(block[index]));
  }
  chain.Finish();
}

}  // namespace render
