// Wavetable frames: the drawn cycle read as "生成" reads it, stretched to 2048 samples by straight
// lines that wrap from the last column to the first.
#include "synth/wavetable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr synth::CanvasGeometry kCanvas{510, 240, 30, 20};

TEST(Wavetable, StretchesACycleByStraightLinesThatWrapAround) {
  // Four columns: p = j * 4 / 2048, so sample 512 * c is column c and the halves lie between.
  const std::vector<std::int16_t> cycle = {0, 1000, -1000, 3};
  const synth::WavetableFrame frame = synth::StretchCycle(cycle);
  const struct {
    int j;
    std::int16_t expected;
  } cases[] = {
      {0, 0},     {512, 1000}, {1024, -1000}, {1536, 3},
      {256, 500}, {768, 0},    {1280, -499},  // -498.5 rounds away from zero
      {1792, 2},                              // halfway from 3 back to column 0: 1.5 rounds up
      {2047, 0},                              // 3 * (1 - 511 / 512) = 0.006
      {1, 2},                                 // 1000 * 1 / 512 = 1.95
  };
  for (const auto& c : cases) {
    EXPECT_EQ(frame[static_cast<std::size_t>(c.j)], c.expected) << "sample " << c.j;
  }
  EXPECT_EQ(synth::StretchCycle({}), synth::WavetableFrame{});
}

TEST(Wavetable, ADrawnSineGivesASineFrameAndABlankPictureASilentOne) {
  gdi::Picture picture(510, 240, gdi::kInfoBackground);
  const int n = 441;  // 44100 Hz
  for (int c = 0; c < n; ++c) {
    const double s = std::sin(2 * std::numbers::pi * c / n);
    picture.SetPixel(30 + c, 120 - static_cast<int>(std::lround(99 * s)), gdi::kBlack);
  }
  const std::vector<std::int16_t> cycle = synth::DrawnCycle(picture, kCanvas, 44100);
  ASSERT_EQ(cycle.size(), 441u);
  EXPECT_EQ(cycle[0], 0);
  EXPECT_EQ(cycle[n / 4], synth::RowAmplitude(99));

  const synth::WavetableFrame frame = synth::StretchCycle(cycle);
  double worst = 0;
  for (int j = 0; j < synth::kWavetableFrameSize; ++j) {
    const double ideal = 99 * 327.68 * std::sin(2 * std::numbers::pi * j / 2048.0);
    worst = std::max(worst, std::abs(frame[static_cast<std::size_t>(j)] - ideal));
  }
  // A row is 327.68 sample units: the drawing is exact to half a row (164), and the straight
  // lines between columns bend away from the sine by less than one unit.
  EXPECT_LT(worst, 200.0);

  const gdi::Picture blank(510, 240, gdi::kInfoBackground);
  EXPECT_EQ(synth::StretchCycle(synth::DrawnCycle(blank, kCanvas, 48000)), synth::WavetableFrame{});
  EXPECT_EQ(synth::DrawnCycle(blank, kCanvas, 48000).size(), 480u);
}

}  // namespace
