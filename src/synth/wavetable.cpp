/*
 * Builds wavetable frames from pictures. DrawnCycle values a picture's first sampleRate / 100
 * sound columns with the same ColumnReader as synthesis, and StretchCycle resamples that cycle to
 * 2048 points by linear interpolation.
 */
#include "synth/wavetable.h"

#include <cmath>

namespace synth {

std::vector<std::int16_t> DrawnCycle(const gdi::Picture& picture, const CanvasGeometry& canvas,
                                     int sampleRate) {
  const ColumnReader columns(canvas);
  // At 44100 Hz the cycle has 441 values; a negative rate gives an empty cycle.
  std::vector<std::int16_t> cycle(static_cast<std::size_t>(std::max(sampleRate / 100, 0)), 0);
  const int columnEnd = std::min(canvas.width, picture.Width());
  for (std::size_t c = 0; c < cycle.size(); ++c) {
    const int x = canvas.leftMargin + static_cast<int>(c);
    // Columns outside the picture or the canvas keep their 0.
    if (x >= 0 && x < columnEnd) cycle[c] = columns.Value(picture, x);
  }
  return cycle;
}

WavetableFrame StretchCycle(std::span<const std::int16_t> cycle) {
  WavetableFrame frame{};
  const auto n = static_cast<std::int64_t>(cycle.size());
  if (n == 0) return frame;
  for (std::int64_t j = 0; j < kWavetableFrameSize; ++j) {
    // p = j * n / 2048 exactly: its whole part and its fraction's numerator over 2048.
    const std::int64_t whole = j * n / kWavetableFrameSize;
    // With n = 441 and j = 1000, whole is 215 and part is 680, so the value lies 680/2048 of the
    // way from cycle[215] to cycle[216].
    const std::int64_t part = j * n % kWavetableFrameSize;
    const double from = cycle[static_cast<std::size_t>(whole)];
    // For j = 2047 whole is 440, so the interpolation runs toward cycle[0].
    const double to = cycle[static_cast<std::size_t>((whole + 1) % n)];
    const double value = from + (to - from) * static_cast<double>(part) / kWavetableFrameSize;
    frame[static_cast<std::size_t>(j)] = static_cast<std::int16_t>(std::lround(value));
  }
  return frame;
}

}  // namespace synth
