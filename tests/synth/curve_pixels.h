// Reading what synthesis and the view produce: the sample an ink row must give, and the green
// curve of a generated-waveform view.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gdi/canvas.h"

namespace synth_test {

// The sample of an ink pixel in row y of a 240-row picture: (n x 32768) / 100 with n rows above
// the centre, full scale held at 32767.
inline std::int16_t ExpectedSample(int y) {
  const int n = 120 - y;
  return static_cast<std::int16_t>(n == 100 ? 32767 : (n * 32768) / 100);
}

inline std::vector<gdi::Point> GreenPixels(const gdi::Picture& p) {
  std::vector<gdi::Point> points;
  for (int y = 0; y < p.Height(); ++y) {
    for (int x = 0; x < p.Width(); ++x) {
      if (p.Pixel(x, y) == gdi::kGreen) points.push_back({x, y});
    }
  }
  return points;
}

// Every green pixel lies on row y, apart from the rise out of (30, 50) in column 30.
inline void ExpectCurveOnRow(const gdi::Picture& view, int y) {
  int onRow = 0;
  for (const gdi::Point& p : GreenPixels(view)) {
    if (p.y == y) {
      ++onRow;
    } else {
      EXPECT_EQ(p.x, 30) << "green at " << p.x << "," << p.y;
    }
  }
  // (464, y) is the last point and a line leaves out its end.
  EXPECT_EQ(onRow, 434);
}

}  // namespace synth_test
