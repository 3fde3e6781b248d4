#include "render/segment_render.h"

#include "render/line_chain.h"

namespace render {

void RenderSegment(gdi::Canvas& canvas, const ChannelSamples& samples, int k, int sampleRate,
                   int leftMargin, const SampleRows& rows) {
  canvas.pen = {gdi::kBlack, 1, gdi::PenStyle::Solid};
  canvas.MoveTo(leftMargin, rows.Mid());
  const int frames = sampleRate / 10;
  LineChain chain(canvas);
  for (int i = 0; i < frames; ++i) {
    const auto index = static_cast<std::size_t>(samples.stride * (k * frames + i) + samples.offset);
    chain.LineTo(leftMargin + i / 10, rows(samples.block[index]));
  }
  chain.Finish();
}

}  // namespace render
