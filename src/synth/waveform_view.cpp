#include "synth/waveform_view.h"

#include <algorithm>
#include <string>

namespace synth {

namespace {

constexpr int kOriginX = 30;
constexpr int kZeroY = 50;
constexpr int kPixelsPerUnit = 30;

// One channel of a block: `count` samples `stride` apart from `first`.
struct SampleSequence {
  const std::int16_t* first;
  int stride;
  int count;
  std::int16_t operator[](int i) const { return first[static_cast<std::ptrdiff_t>(i) * stride]; }
};

struct CurvePoint {
  int x;
  int y;
};

// Where sample i lands: at scale 1 the view spans one second; at scale 10 a tenth of it, ten
// times wider.
CurvePoint PointOf(std::int16_t sample, int i, int width, int sampleRate, int scale) {
  const float unit = static_cast<float>(sample) / 32768.0f;
  const int y = static_cast<int>(static_cast<float>(kZeroY) - kPixelsPerUnit * unit);
  const std::int64_t column = static_cast<std::int64_t>(width - kOriginX) * i / sampleRate;
  return {static_cast<int>(column) * scale + kOriginX, y};
}

void VerticalStroke(gdi::Picture& picture, int x, int top, int bottom, gdi::Color colour) {
  if (x < 0 || x >= picture.Width()) return;
  top = std::max(top, 0);
  bottom = std::min(bottom, picture.Height() - 1);
  gdi::Color* pixel = picture.Data() + static_cast<std::ptrdiff_t>(top) * picture.Width() + x;
  for (int y = top; y <= bottom; ++y, pixel += picture.Width()) *pixel = colour;
}

// The curve from (30, 50) through every sample, with the pixels a line-by-line drawing gives.
// Consecutive points in one column chain into vertical lines whose union is the column's span,
// so each column is one stroke; lines between columns, and the last column (whose end point a
// line leaves out), are drawn as lines.
void DrawCurve(gdi::Canvas& canvas, const SampleSequence& samples, int sampleRate, int scale) {
  gdi::Picture& picture = canvas.Target();
  const int width = picture.Width();
  canvas.pen = {gdi::kGreen, 1, gdi::PenStyle::Solid};

  CurvePoint runStart{kOriginX, kZeroY};
  int runFirst = -1;  // index of the run's first sample; -1 is the starting point
  CurvePoint previous = runStart;
  int low = kZeroY;
  int high = kZeroY;
  for (int i = 0; i < samples.count; ++i) {
    const CurvePoint p = PointOf(samples[i], i, width, sampleRate, scale);
    if (p.x == previous.x) {
      low = std::min(low, p.y);
      high = std::max(high, p.y);
      previous = p;
      continue;
    }
    // x never decreases: once a column lies right of the view, so does the rest.
    if (previous.x >= width) return;
    VerticalStroke(picture, previous.x, low, high, canvas.pen.color);
    canvas.MoveTo(previous.x, previous.y);
    canvas.LineTo(p.x, p.y);
    runStart = p;
    runFirst = i;
    previous = p;
    low = high = p.y;
  }
  if (previous.x >= width) return;
  canvas.MoveTo(runStart.x, runStart.y);
  for (int i = runFirst + 1; i < samples.count; ++i) {
    const CurvePoint p = PointOf(samples[i], i, width, sampleRate, scale);
    canvas.LineTo(p.x, p.y);
  }
}

}  // namespace

void DrawWaveformView(gdi::Canvas& canvas, std::span<const std::int16_t> block,
                      audio::ChannelLayout channel, int sampleRate, int scale,
                      const std::string& caption) {
  const int width = canvas.Target().Width();
  const int height = canvas.Target().Height();

  canvas.brushColor = gdi::kInfoBackground;
  canvas.FillRect(0, 0, width, height);

  canvas.pen = {gdi::kBlack, 1, gdi::PenStyle::Solid};
  canvas.MoveTo(kOriginX, kZeroY);
  canvas.LineTo(width + kOriginX, kZeroY);
  canvas.MoveTo(kOriginX, 10);
  canvas.LineTo(kOriginX, 90);
  canvas.MoveTo(0, 0);
  canvas.LineTo(width, 0);
  canvas.MoveTo(0, height - 1);
  canvas.LineTo(width, height - 1);

  canvas.fontColor = gdi::kBlack;
  for (int t = -1; t <= 1; ++t) {
    const int y = kZeroY - kPixelsPerUnit * t;
    canvas.pen.color = gdi::kBlack;
    canvas.MoveTo(kOriginX, y);
    canvas.LineTo(kOriginX + 5, y);
    canvas.TextOut(10, y - 5, std::to_string(t));
  }

  const auto held = static_cast<std::int64_t>(block.size()) - channel.offset;
  const std::int64_t count = std::min<std::int64_t>(
      sampleRate, held <= 0 ? 0 : (held + channel.stride - 1) / channel.stride);
  if (sampleRate > 0 && count > 0) {
    const SampleSequence samples{block.data() + channel.offset, channel.stride,
                                 static_cast<int>(count)};
    DrawCurve(canvas, samples, sampleRate, scale);
  }

  canvas.TextOut(100, 82, caption);
}

}  // namespace synth
