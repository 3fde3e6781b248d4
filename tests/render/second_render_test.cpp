// Drawing a loaded second on its own: the row of every sample, and which values of the data one
// second covers.
#include <gtest/gtest.h>

#include "platform/audio/interleaved.h"
#include "render/sample_row.h"

namespace {

using render::SampleRow;

TEST(SecondRender, SamplesLandOnTheRowsOfTheScale) {
  const struct {
    int s, row;
  } cases[] = {{32767, 20}, {0, 120}, {1, 119}, {-1, 120}, {8192, 95}, {-8192, 144}, {-32768, 219}};
  for (const auto& c : cases) EXPECT_EQ(SampleRow(120, c.s), c.row) << c.s;
  for (int s = -32768; s <= 32767; ++s) {
    const int row = SampleRow(120, s);
    ASSERT_TRUE(row >= 20 && row <= 219) << s << " lands on row " << row;
  }
}

TEST(SecondRender, TheRowsWorkedOutInIntegersAreTheRowsOfTheScale) {
  // The pictures' middle row, and middle rows that put samples on both sides of row 0, where
  // truncation and flooring part.
  for (const int mid : {120, 0, 37, 100, -3, 5000}) {
    const render::SampleRows rows(mid);
    for (int s = -32768; s <= 32767; ++s) {
      ASSERT_EQ(rows(static_cast<std::int16_t>(s)), SampleRow(mid, s))
          << "mid " << mid << ", " << s;
    }
  }
}

TEST(SecondRender, ASecondCopiesOnlyTheValuesTheDataHolds) {
  const std::int64_t stereo44 = 2 * 44100;
  const struct {
    std::int64_t n, p, total, count;
  } cases[] = {
      {stereo44, 0, 220500, stereo44},  // 2.5 s of stereo: a whole second
      {stereo44, 2, 220500, 44100},     // its last half second
      {stereo44, 3, 220500, 0},         // past the end
      {44100, 3, 3 * 44100, 0},         // exactly 3 s: position 3 lies just past the data
      {44100, 0, 10, 10},               // shorter than a second
      {96000, 2147483647, 500, 0},      // a far position does not overflow
  };
  for (const auto& c : cases) {
    EXPECT_EQ(audio::SecondValueCount(c.n, c.p, c.total), c.count)
        << c.n << " a second, position " << c.p << ", " << c.total << " values";
  }
}

}  // namespace
