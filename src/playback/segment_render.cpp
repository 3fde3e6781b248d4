/*
 * Draws one segment of one channel as a black polyline, packing ten frames into each column
 * through a LineChain.
 */
#include "playback/segment_render.h"

#include <optional>

#include "playback/line_chain.h"
#include "playback/sample_row.h"

namespace playback {

namespace {

const SampleRowTable& RowsFor(int mid) {
  static std::optional<SampleRowTable> table;
  // One table is kept across calls and rebuilt only when mid differs from the last one.
  if (!table || table->Mid() != mid) table.emplace(mid);
  return *table;
}

}  // namespace

void RenderSegment(gdi::Canvas& canvas, const ChannelSamples& samples, int k, int sampleRate,
                   int leftMargin, int mid) {
  canvas.pen = {gdi::kBlack, 1, gdi::PenStyle::Solid};
  canvas.MoveTo(leftMargin, mid);
  const int frames = sampleRate / 10;
  const SampleRowTable& rows = RowsFor(mid);
  LineChain chain(canvas);
  for (int i = 0; i < frames; ++i) {
    // With sampleRate 44100, frames is 4410, so segment 1 starts at frame 4410, and x runs from
    // leftMargin to leftMargin+440.
    const auto index = static_cast<std::size_t>(samples.stride * (k * frames + i) + samples.offset);
    chain.LineTo(leftMargin + i / 10, rows(samples.block[index]));
  }
  chain.Finish();
}

}  // namespace playback
