// Frames drawn into segment pictures: which frame each picture gets, every column read back by
// 生成 as drawn, ink joined like a pen line, and the trips out to a wavetable and back in.
#include "wavetablefile/cycle_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "platform/gdi/canvas.h"
#include "render/blank_segment.h"
#include "render/segment_render.h"
#include "synth/wavetable.h"

namespace {

constexpr synth::CanvasGeometry kCanvas{510, 240, 30, 20};
constexpr int kTop = 20;
constexpr int kLastRow = 219;

gdi::Picture Blank(int rate) {
  gdi::Picture picture(510, 240);
  gdi::Canvas canvas(picture);
  render::DrawBlankSegment(canvas, kCanvas.leftMargin, kCanvas.topMargin, rate);
  return picture;
}

gdi::Picture Drawn(std::span<const std::int16_t> frame, int rate) {
  gdi::Picture picture(510, 240);
  wavetablefile::DrawFrame(picture, frame, kCanvas, rate);
  return picture;
}

// The export's frame of a picture: the drawn cycle stretched to 2048 samples.
synth::WavetableFrame Exported(const gdi::Picture& picture, int rate) {
  return synth::StretchCycle(synth::DrawnCycle(picture, kCanvas, rate));
}

// Where two pictures of one size first differ, for a readable failure; empty when they are equal.
std::string Difference(const gdi::Picture& a, const gdi::Picture& b) {
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      if (a.Pixel(x, y) != b.Pixel(x, y)) {
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
    }
  }
  return "";
}

// The nearest scanned row's value, as a column of the import should read back.
std::int16_t NearestRowValue(double v) {
  std::int16_t best = synth::RowAmplitude(120 - kTop);
  for (int y = kTop; y <= kLastRow; ++y) {
    const std::int16_t value = synth::RowAmplitude(120 - y);
    if (std::abs(value - v) < std::abs(best - v)) best = value;
  }
  return best;
}

TEST(CyclePicture, ChoosesTheFramesForTheTenPictures) {
  const struct {
    int frames;
    std::vector<int> chosen;
  } cases[] = {
      {5, {0, 1, 2, 3, 4, -1, -1, -1, -1, -1}},
      {10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {11, {0, 1, 2, 3, 4, 6, 7, 8, 9, 10}},  // 5 * 10 / 9 = 5.56
      {256, {0, 28, 57, 85, 113, 142, 170, 198, 227, 255}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wavetablefile::FramesOfPictures(c.frames, 10), c.chosen) << c.frames << " frames";
  }
}

TEST(CyclePicture, ASingleCycleReplacesTheSelectedPictureAndATableFillsAllTen) {
  const int rate = 44100;
  std::vector<std::int16_t> samples;
  for (int k = 0; k < 5; ++k) {
    for (int i = 0; i < 256; ++i) samples.push_back(static_cast<std::int16_t>(1000 * (k + 1)));
  }
  std::vector<gdi::Picture> pictures(10, gdi::Picture(510, 240));
  std::vector<gdi::Picture*> pointers;
  for (gdi::Picture& p : pictures) pointers.push_back(&p);

  wavetablefile::Wavetable single;
  single.frameSize = 256;
  single.samples.assign(samples.begin(), samples.begin() + 256);
  wavetablefile::DrawTable(single, pointers, 3, kCanvas, rate);
  for (int k = 0; k < 10; ++k) {
    if (k == 3) {
      EXPECT_EQ(Difference(pictures[3], Drawn(single.samples, rate)), "");
    } else {
      EXPECT_EQ(pictures[static_cast<std::size_t>(k)], gdi::Picture(510, 240)) << "picture " << k;
    }
  }

  wavetablefile::Wavetable five;
  five.frameSize = 256;
  five.samples = samples;
  wavetablefile::DrawTable(five, pointers, 3, kCanvas, rate);
  for (int k = 0; k < 10; ++k) {
    const gdi::Picture expected =
        k < 5 ? Drawn(std::span(samples).subspan(static_cast<std::size_t>(k) * 256, 256), rate)
              : Blank(rate);
    EXPECT_EQ(Difference(pictures[static_cast<std::size_t>(k)], expected), "") << "picture " << k;
  }
}

TEST(CyclePicture, EveryColumnReadsBackItsValueAndItsInkJoinsItsNeighbours) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> value(-32768, 32767);
  for (const int rate : {44100, 48000}) {
    for (const std::size_t size : {std::size_t{256}, std::size_t{600}, std::size_t{2048}}) {
      SCOPED_TRACE(std::to_string(rate) + " Hz, frames of " + std::to_string(size));
      std::vector<std::int16_t> frame(size);
      // Smooth stretches and jumps alike.
      for (std::size_t i = 0; i < size; ++i) {
        frame[i] = i % 64 < 32
                       ? static_cast<std::int16_t>(value(random))
                       : static_cast<std::int16_t>(20000 * std::sin(static_cast<double>(i) * 0.05));
      }
      const gdi::Picture picture = Drawn(frame, rate);
      const std::vector<std::int16_t> cycle = synth::DrawnCycle(picture, kCanvas, rate);
      const int n = rate / 100;
      ASSERT_EQ(cycle.size(), static_cast<std::size_t>(n));
      std::vector<int> lowest(static_cast<std::size_t>(n));
      std::vector<int> highest(static_cast<std::size_t>(n));
      for (int c = 0; c < n; ++c) {
        // The straight line between the frame samples either side of c * F / N.
        const double p = static_cast<double>(c) * static_cast<double>(size) / n;
        const auto j = static_cast<std::size_t>(p);
        const double t = p - static_cast<double>(j);
        const double v = frame[j] + (frame[(j + 1) % size] - frame[j]) * t;
        ASSERT_EQ(cycle[static_cast<std::size_t>(c)], NearestRowValue(v)) << "column " << c;
        // The column's ink is one run from its lowest pixel up.
        const int x = 30 + c;
        int y = kLastRow;
        while (picture.Pixel(x, y) != gdi::kBlack) --y;
        lowest[static_cast<std::size_t>(c)] = y;
        while (y > 0 && picture.Pixel(x, y - 1) == gdi::kBlack) --y;
        highest[static_cast<std::size_t>(c)] = y;
        for (int above = 0; above < y; ++above) {
          ASSERT_NE(picture.Pixel(x, above), gdi::kBlack) << "column " << c << " row " << above;
        }
      }
      for (std::size_t c = 0; c + 1 < lowest.size(); ++c) {
        // Neighbouring runs touch, at least diagonally.
        ASSERT_LE(highest[c], lowest[c + 1] + 1) << "columns " << c << " and " << c + 1;
        ASSERT_LE(highest[c + 1], lowest[c] + 1) << "columns " << c << " and " << c + 1;
      }
    }
  }
}

// A picture drawn with the pen: strokes of a thin black line, steep jumps, a gap of blank
// columns, ink below the scanned rows.
gdi::Picture PenDrawn(int rate) {
  gdi::Picture picture = Blank(rate);
  gdi::Canvas canvas(picture);
  canvas.pen = {gdi::kBlack, 1, gdi::PenStyle::Solid};
  canvas.MoveTo(30, 120);
  canvas.LineTo(90, 25);
  canvas.LineTo(91, 210);
  canvas.LineTo(200, 215);
  canvas.MoveTo(260, 60);
  canvas.LineTo(300, 180);
  canvas.LineTo(330, 40);
  canvas.LineTo(331, 200);
  canvas.LineTo(30 + rate / 100 - 1, 121);
  canvas.MoveTo(150, 220);
  canvas.LineTo(160, 220);
  return picture;
}

// A picture drawn by 決定: a second of noise and a sine drawn as a loaded second is.
gdi::Picture Decided(int rate) {
  std::vector<std::int16_t> block(static_cast<std::size_t>(rate));
  std::mt19937 random(11);
  std::uniform_int_distribution<int> noise(-9000, 9000);
  for (std::size_t i = 0; i < block.size(); ++i) {
    block[i] = static_cast<std::int16_t>(std::clamp(
        22000 * std::sin(static_cast<double>(i) * 0.02) + noise(random), -32768.0, 32767.0));
  }
  gdi::Picture picture = Blank(rate);
  gdi::Canvas canvas(picture);
  render::RenderSegment(canvas, block, audio::kMonoChannel, 3, rate, 30, render::SampleRows(120));
  return picture;
}

TEST(CyclePicture, PicturesSurviveTheTripToAWavetableAndBack) {
  for (const int rate : {44100, 48000}) {
    std::vector<std::int16_t> foreign(256);
    for (std::size_t i = 0; i < foreign.size(); ++i) {
      foreign[i] = static_cast<std::int16_t>(
          30000 * std::sin(2 * std::numbers::pi * static_cast<double>(i) / 256.0) *
          (i < 128 ? 1.0 : 0.3));
    }
    const struct {
      const char* name;
      gdi::Picture picture;
    } cases[] = {
        {"pen", PenDrawn(rate)},
        {"決定", Decided(rate)},
        {"blank", Blank(rate)},
        {"imported from a table of 256", Drawn(foreign, rate)},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(rate) + " Hz");
      // Export, import, export: the same wavetable.
      const synth::WavetableFrame out = Exported(c.picture, rate);
      const gdi::Picture in = Drawn(out, rate);
      EXPECT_EQ(Exported(in, rate), out);
      // An imported picture comes back identical.
      EXPECT_EQ(Difference(Drawn(Exported(in, rate), rate), in), "");
    }
  }
}

}  // namespace
