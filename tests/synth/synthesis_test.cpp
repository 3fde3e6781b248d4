// Block synthesis on its own: pictures to samples, segment placement in both intervals, the
// first-tenth repetition, stereo interleaving and the write-back into file data.
#include "synth/synthesis.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "synth/curve_pixels.h"

namespace {

using synth_test::ExpectedSample;
using Block = std::vector<std::int16_t>;

constexpr std::size_t kBlockValues = 96000;
constexpr synth::CanvasGeometry kCanvas{510, 240, 30, 20};

// Ten segment pictures of one window as its thumbnails hold them: no ink until painted.
struct Segments {
  Segments() {
    for (gdi::Picture& p : pictures) p.Reset(510, 240, gdi::kInfoBackground);
  }
  void Ink(int segment, int x, int y) {
    pictures[static_cast<std::size_t>(segment)].SetPixel(x, y, gdi::kBlack);
  }
  std::array<const gdi::Picture*, 10> Pointers() const {
    std::array<const gdi::Picture*, 10> p{};
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = &pictures[i];
    return p;
  }
  std::array<gdi::Picture, 10> pictures;
};

// What Generate makes of the pictures: one frame a column and the first tenth repeated in the
// "10 msec" interval, ten frames a column in the "100 msec" interval. Stereo when `right` is given.
Block Synthesize(const Segments& left, int rate, bool hundredMsec,
                 Block block = Block(kBlockValues), const Segments* right = nullptr) {
  const int perColumn = hundredMsec ? 10 : 1;
  const int channels = right != nullptr ? 2 : 1;
  synth::SynthesizeChannel(left.Pointers(), kCanvas, rate, perColumn, {channels, 0}, block, {});
  if (right != nullptr) {
    synth::SynthesizeChannel(right->Pointers(), kCanvas, rate, perColumn, {2, 1}, block, {});
  }
  if (!hundredMsec) synth::ReplicateFirstTenth(block, rate, channels, {});
  return block;
}

TEST(Synthesis, EveryScannedRowGivesTheTruncatedScaleAndFullScaleIs32767) {
  Segments s;
  // Column 30 + r carries ink in row 20 + r only: one column for every scanned row.
  for (int r = 0; r < 200; ++r) s.Ink(0, 30 + r, 20 + r);
  const Block b = Synthesize(s, 44100, true);
  for (int r = 0; r < 200; ++r) {
    for (int k = 0; k < 10; ++k) {
      ASSERT_EQ(b[static_cast<std::size_t>(r * 10 + k)], ExpectedSample(20 + r))
          << "row " << 20 + r << " frame " << k;
    }
  }
  const struct {
    int row;
    std::int16_t sample;
  } table[] = {{20, 32767}, {21, 32440},  {95, 8192},   {119, 327},   {120, 0},
               {121, -327}, {145, -8192}, {150, -9830}, {219, -32440}};
  for (const auto& t : table) {
    EXPECT_EQ(b[static_cast<std::size_t>((t.row - 20) * 10)], t.sample) << t.row;
  }
  // The conversion itself, also where the clamps act (beyond the scanned rows).
  EXPECT_EQ(synth::RowAmplitude(100), 32767);
  EXPECT_EQ(synth::RowAmplitude(-100), -32768);  // only +full scale is held back
  EXPECT_EQ(synth::RowAmplitude(150), 32767);
  EXPECT_EQ(synth::RowAmplitude(-150), -32768);
}

TEST(Synthesis, TheLowestInkOfTheScannedAreaDecides) {
  Segments s;
  s.Ink(0, 40, 50);
  s.Ink(0, 40, 150);  // lower: decides
  for (int y = 0; y < 20; ++y) s.Ink(0, 41, y);
  for (int y = 220; y < 240; ++y) s.Ink(0, 41, y);
  s.Ink(0, 42, 19);
  s.Ink(0, 42, 100);
  s.Ink(0, 42, 220);
  for (int x = 0; x < 30; ++x) {
    for (int y = 20; y < 220; ++y) s.Ink(0, x, y);
  }
  const Block b = Synthesize(s, 44100, true);
  for (std::size_t i = 0; i < kBlockValues; ++i) {
    std::int16_t expected = 0;
    if (i >= 100 && i < 110) expected = -9830;
    if (i >= 120 && i < 130) expected = ExpectedSample(100);
    ASSERT_EQ(b[i], expected) << "index " << i;
  }
}

TEST(Synthesis, HundredMsecPlacesTenFramesPerColumnAndLetsTheNextSegmentOverwrite) {
  Segments s;
  // Segment i is ink in row 20 + i inside the zone; its columns past the marker use row 200.
  for (int i = 0; i < 10; ++i) {
    for (int x = 30; x < 510; ++x) s.Ink(i, x, x < 471 ? 20 + i : 200);
  }
  const Block b = Synthesize(s, 44100, true);
  for (int f = 0; f < static_cast<int>(kBlockValues); ++f) {
    std::int16_t expected = 0;
    if (f < 44100) expected = ExpectedSample(20 + f / 4410);
    if (f >= 44100 && f < 44490) expected = ExpectedSample(200);  // past the block
    ASSERT_EQ(b[static_cast<std::size_t>(f)], expected) << "frame " << f;
  }
}

TEST(Synthesis, TenMsecRepeatsTheFirstTenthTenTimes) {
  Segments s;
  for (int i = 0; i < 10; ++i) {
    for (int x = 30; x < 510; ++x) s.Ink(i, x, 20 + (x * 7 + i * 13) % 200);
  }
  const Block b = Synthesize(s, 44100, false);
  for (int i = 0; i < 10; ++i) {
    for (int x = 30; x < 471; ++x) {
      ASSERT_EQ(b[static_cast<std::size_t>(441 * i + x - 30)],
                ExpectedSample(20 + (x * 7 + i * 13) % 200))
          << "segment " << i << " column " << x;
    }
  }
  for (int f = 4410; f < 44100; ++f) {
    ASSERT_EQ(b[static_cast<std::size_t>(f)], b[static_cast<std::size_t>(f % 4410)]) << f;
  }
  for (std::size_t f = 44100; f < kBlockValues; ++f) ASSERT_EQ(b[f], 0) << f;
}

TEST(Synthesis, TenMsecAt11025LeavesTheFramesNoCopyReaches) {
  Segments s;
  for (int i = 0; i < 10; ++i) {
    for (int x = 30; x < 510; ++x) s.Ink(i, x, 20 + (x + i) % 199);
  }
  const Block b = Synthesize(s, 11025, false, Block(kBlockValues, 1234));
  EXPECT_EQ(b[0], ExpectedSample(20 + 30 % 199));
  // Segment 9 starts at frame 992; frame 1101 is its column 139.
  EXPECT_EQ(b[1101], ExpectedSample(20 + (139 + 9) % 199));
  for (int l = 1; l <= 9; ++l) {
    for (int t = 0; t < 1102; ++t) {
      ASSERT_EQ(b[static_cast<std::size_t>(l * 11025 / 10 + t)], b[static_cast<std::size_t>(t)])
          << "copy " << l << " sample " << t;
    }
  }
  for (std::size_t f : {2204u, 4409u, 6614u, 8819u, 11024u}) EXPECT_EQ(b[f], 1234) << f;
  for (std::size_t f = 11025; f < kBlockValues; ++f) ASSERT_EQ(b[f], 1234) << f;
}

TEST(Synthesis, StereoAt48000FillsEveryIndex) {
  Segments left;
  Segments right;
  for (int i = 0; i < 10; ++i) {
    for (int x = 30; x < 510; ++x) {
      left.Ink(i, x, 20 + (x + i) % 200);
      right.Ink(i, x, 219 - (x + 2 * i) % 200);
    }
  }
  const Block b = Synthesize(left, 48000, true, Block(kBlockValues, 1234), &right);
  for (int f = 0; f < 48000; ++f) {
    const int i = f / 4800;
    const int x = 30 + (f % 4800) / 10;
    ASSERT_EQ(b[static_cast<std::size_t>(2 * f)], ExpectedSample(20 + (x + i) % 200)) << f;
    ASSERT_EQ(b[static_cast<std::size_t>(2 * f + 1)], ExpectedSample(219 - (x + 2 * i) % 200)) << f;
  }
}

TEST(Synthesis, WriteBackReplacesOnlyTheChosenSecondInsideTheDeclaredData) {
  const Block block(kBlockValues, 9);
  const struct {
    std::size_t held;
    std::int64_t declared, perSecond, second;
    std::size_t firstWritten, written;
    bool whole;
  } cases[] = {
      {89200, 89200, 44100, 2, 88200, 1000, true},  // the partial last second
      {89200, 89200, 44100, 0, 0, 44100, true},
      {88200, 88200, 44100, 2, 0, 0, true},        // a second that starts at the end
      {88533, 88533, 88200, 1, 88200, 333, true},  // stereo
      {1000, 44100, 44100, 0, 0, 1000, false},     // the data holds less than it declares
  };
  for (const auto& c : cases) {
    Block data(c.held, 7);
    EXPECT_EQ(synth::WriteBackBlock(block, data, c.declared, c.perSecond, c.second), c.whole);
    for (std::size_t k = 0; k < c.held; ++k) {
      const bool inside = k >= c.firstWritten && k < c.firstWritten + c.written;
      ASSERT_EQ(data[k], inside ? 9 : 7) << "second " << c.second << " sample " << k;
    }
  }
}

}  // namespace
