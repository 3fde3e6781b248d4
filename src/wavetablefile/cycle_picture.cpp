#include "wavetablefile/cycle_picture.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/gdi/canvas.h"
#include "render/blank_segment.h"
#include "synth/wavetable.h"

namespace wavetablefile {

namespace {

// The scanned rows and the value 生成 gives each.
class Rows {
 public:
  explicit Rows(const synth::CanvasGeometry& canvas)
      : top_(std::max(canvas.topMargin, 0)),
        last_(canvas.height - canvas.topMargin - 1),
        centre_(canvas.height / 2) {}
  std::int16_t Value(int y) const { return synth::RowAmplitude(centre_ - y); }
  // The scanned row whose value is nearest `v`; of two equally near, the one nearer the centre.
  int Nearest(double v) const {
    const int guess = centre_ - static_cast<int>(std::lround(v / 327.68));
    int best = std::clamp(guess, top_, last_);
    for (int y = std::max(guess - 2, top_); y <= std::min(guess + 2, last_); ++y) {
      const double d = std::abs(Value(y) - v);
      const double b = std::abs(Value(best) - v);
      if (d < b || (d == b && std::abs(y - centre_) < std::abs(best - centre_))) best = y;
    }
    return best;
  }

 private:
  int top_;
  int last_;
  int centre_;
};

// The cycle of `n` values whose stretch `frame` is, each value on the line that the stretch
// drew through it: from the two frame samples after it in its own column step (or the two
// before it, in the step before), extended back (or on) to the column itself.
std::optional<std::vector<double>> Unstretched(std::span<const std::int16_t> frame,
                                               std::int64_t n) {
  constexpr std::int64_t kF = synth::kWavetableFrameSize;
  std::vector<double> cycle(static_cast<std::size_t>(n));
  const auto at = [&](std::int64_t j) {
    return static_cast<double>(frame[static_cast<std::size_t>(j)]);
  };
  for (std::int64_t c = 0; c < n; ++c) {
    // Frame sample j lies at column j * n / F.
    const std::int64_t place = c * kF;
    const std::int64_t j0 = place / n;
    double value = 0;
    if (place % n == 0) {
      value = at(j0);
    } else if (j0 + 2 < kF && (j0 + 2) * n < (c + 1) * kF) {
      const double back = static_cast<double>((j0 + 1) * n - place) / static_cast<double>(n);
      value = at(j0 + 1) - (at(j0 + 2) - at(j0 + 1)) * back;
    } else if (j0 >= 1 && (j0 - 1) * n >= (c - 1) * kF) {
      const double on = static_cast<double>(place - j0 * n) / static_cast<double>(n);
      value = at(j0) + (at(j0) - at(j0 - 1)) * on;
    } else {
      return std::nullopt;
    }
    cycle[static_cast<std::size_t>(c)] = value;
  }
  return cycle;
}

}  // namespace

std::vector<int> ColumnRows(std::span<const std::int16_t> frame,
                            const synth::CanvasGeometry& canvas, int sampleRate) {
  const Rows rows(canvas);
  const int n = std::min(sampleRate / 100, canvas.width - canvas.leftMargin);
  if (n <= 0 || frame.empty())
    return std::vector<int>(static_cast<std::size_t>(std::max(n, 0)), rows.Nearest(0));
  std::vector<int> out(static_cast<std::size_t>(n));

  if (frame.size() == synth::kWavetableFrameSize && n == sampleRate / 100) {
    if (const auto cycle = Unstretched(frame, n)) {
      std::vector<std::int16_t> values(out.size());
      for (std::size_t c = 0; c < out.size(); ++c) {
        out[c] = rows.Nearest((*cycle)[c]);
        values[c] = rows.Value(out[c]);
      }
      const synth::WavetableFrame again = synth::StretchCycle(values);
      if (std::equal(again.begin(), again.end(), frame.begin())) return out;
    }
  }

  const auto f = static_cast<std::int64_t>(frame.size());
  for (std::int64_t c = 0; c < n; ++c) {
    // p = c * F / N exactly: its whole part and its fraction's numerator over N.
    const std::int64_t whole = c * f / n;
    const std::int64_t part = c * f % n;
    const double from = frame[static_cast<std::size_t>(whole)];
    const double to = frame[static_cast<std::size_t>((whole + 1) % f)];
    out[static_cast<std::size_t>(c)] =
        rows.Nearest(from + (to - from) * static_cast<double>(part) / static_cast<double>(n));
  }
  return out;
}

void DrawFrame(gdi::Picture& picture, std::span<const std::int16_t> frame,
               const synth::CanvasGeometry& canvas, int sampleRate) {
  gdi::Canvas pen(picture);
  render::DrawBlankSegment(pen, canvas.leftMargin, canvas.topMargin, sampleRate);
  const std::vector<int> rows = ColumnRows(frame, canvas, sampleRate);
  const int height = std::min(picture.Height(), canvas.height);
  for (std::size_t c = 0; c < rows.size(); ++c) {
    const int x = canvas.leftMargin + static_cast<int>(c);
    if (x < 0 || x >= picture.Width()) continue;
    // A higher neighbour is joined from below, diagonally: the ink stops one row under it.
    int top = rows[c];
    if (c > 0) top = std::min(top, rows[c - 1] + 1);
    if (c + 1 < rows.size()) top = std::min(top, rows[c + 1] + 1);
    for (int y = std::max(top, 0); y <= rows[c] && y < height; ++y) {
      picture.SetPixel(x, y, gdi::kBlack);
    }
  }
}

std::vector<int> FramesOfPictures(int frameCount, int pictureCount) {
  std::vector<int> frames(static_cast<std::size_t>(std::max(pictureCount, 0)), -1);
  for (int k = 0; k < pictureCount; ++k) {
    if (frameCount <= pictureCount) {
      if (k < frameCount) frames[static_cast<std::size_t>(k)] = k;
    } else {
      // round(k * (F - 1) / (P - 1)), never a half: P - 1 is odd for ten pictures, and the
      // rounding is done in integers either way.
      const std::int64_t num = std::int64_t{2} * k * (frameCount - 1) + (pictureCount - 1);
      frames[static_cast<std::size_t>(k)] =
          static_cast<int>(num / (std::int64_t{2} * (pictureCount - 1)));
    }
  }
  return frames;
}

void DrawTable(const Wavetable& table, std::span<gdi::Picture* const> pictures, int selected,
               const synth::CanvasGeometry& canvas, int sampleRate) {
  const auto size = static_cast<std::size_t>(table.frameSize);
  const auto frame = [&](int k) {
    return std::span(table.samples).subspan(static_cast<std::size_t>(k) * size, size);
  };
  if (table.FrameCount() == 1) {
    if (selected >= 0 && static_cast<std::size_t>(selected) < pictures.size() &&
        pictures[static_cast<std::size_t>(selected)] != nullptr) {
      DrawFrame(*pictures[static_cast<std::size_t>(selected)], frame(0), canvas, sampleRate);
    }
    return;
  }
  const std::vector<int> chosen =
      FramesOfPictures(table.FrameCount(), static_cast<int>(pictures.size()));
  for (std::size_t k = 0; k < pictures.size(); ++k) {
    if (pictures[k] == nullptr) continue;
    if (chosen[k] >= 0) {
      DrawFrame(*pictures[k], frame(chosen[k]), canvas, sampleRate);
    } else {
      gdi::Canvas pen(*pictures[k]);
      render::DrawBlankSegment(pen, canvas.leftMargin, canvas.topMargin, sampleRate);
    }
  }
}

}  // namespace wavetablefile
