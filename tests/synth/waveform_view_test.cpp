// The generated-waveform view on its own: the curve's geometry in both scales, and the column
// strokes against a line-by-line drawing.
#include "synth/waveform_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "synth/curve_pixels.h"

namespace {

using synth_test::ExpectCurveOnRow;
using synth_test::GreenPixels;

// A view of one channel of `block` as the windows draw it: 465 x 100.
gdi::Picture View(const std::vector<std::int16_t>& block, int stride, int offset, int rate,
                  int scale) {
  gdi::Picture picture(465, 100);
  gdi::Canvas canvas(picture);
  synth::DrawWaveformView(canvas, block, {stride, offset}, rate, scale, "生成波形");
  return picture;
}

TEST(WaveformView, FullScaleSamplesDrawOnRows20And80) {
  const struct {
    std::int16_t sample;
    int row;
  } cases[] = {{32767, 20}, {-32768, 80}, {0, 50}};
  for (const auto& c : cases) {
    ExpectCurveOnRow(View(std::vector<std::int16_t>(96000, c.sample), 1, 0, 44100, 1), c.row);
  }
}

TEST(WaveformView, TheLastSampleInsideTheViewAtEachScale) {
  const struct {
    int scale;
    std::size_t sample;
    int x;  // where the peak shows on row 20; -1 for nowhere in the view
  } cases[] = {{10, 4460, 460}, {10, 4461, -1}, {1, 44098, 464}, {1, 43998, 463}};
  for (const auto& c : cases) {
    std::vector<std::int16_t> block(96000, 0);
    block[c.sample] = 32767;
    std::vector<int> peak;
    for (const gdi::Point& p : GreenPixels(View(block, 1, 0, 44100, c.scale))) {
      if (p.y == 20) peak.push_back(p.x);
    }
    EXPECT_EQ(peak, c.x < 0 ? std::vector<int>{} : std::vector<int>{c.x}) << c.sample;
  }
}

// What drawing the curve one line per sample gives: the reference for the strokes.
std::vector<gdi::Point> LineByLineCurve(const std::int16_t* s, int stride, int rate, int scale) {
  gdi::Picture p(465, 100);
  gdi::Canvas canvas(p);
  canvas.pen.color = gdi::kGreen;
  canvas.MoveTo(30, 50);
  for (int i = 0; i < rate; ++i) {
    const float unit = static_cast<float>(s[i * stride]) / 32768.0f;
    const int y = static_cast<int>(50.0f - 30.0f * unit);
    canvas.LineTo(((465 - 30) * i / rate) * scale + 30, y);
  }
  return GreenPixels(p);
}

TEST(WaveformView, ColumnStrokesGiveExactlyTheLineByLinePixels) {
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> any(-32768, 32767);
  std::uniform_int_distribution<int> step(-3000, 3000);
  for (const int rate : {44100, 48000, 11025, 8000, 300, 1}) {
    for (const int scale : {10, 1}) {
      for (const bool walk : {false, true}) {
        std::vector<std::int16_t> block(96000);
        int level = 0;
        for (std::int16_t& s : block) {
          level = walk ? std::clamp(level + step(random), -32768, 32767) : any(random);
          s = static_cast<std::int16_t>(level);
        }
        for (const int channel : {0, 1}) {
          EXPECT_EQ(GreenPixels(View(block, 2, channel, rate, scale)),
                    LineByLineCurve(block.data() + channel, 2, rate, scale))
              << rate << " Hz, scale " << scale << (walk ? ", walk" : ", noise") << ", channel "
              << channel;
        }
      }
    }
  }
}

}  // namespace
