#include "platform/gdi/canvas.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace gdi {

void Canvas::ResetTools() {
  pen = Pen{};
  brushColor = 0xFFFFFF;
  fontColor = kBlack;
  penPos_ = {};
}

// One point of a line: a single pixel for a thin pen (every other one for a dotted pen), a disc
// of the pen's width for a wide pen, which gives the band and its round caps.
void Canvas::Plot(int x, int y, int index) {
  if (pen.width <= 1) {
    if (pen.style == PenStyle::Dot && index % 2 != 0) return;
    picture_->SetPixel(x, y, pen.color);
    return;
  }
  const int w = pen.width;
  const int lo = -(w / 2);
  const int hi = (w - 1) / 2;
  // Centre of the disc sits between pixels for even widths.
  const double centre = (lo + hi) / 2.0;
  const double r2 = (w / 2.0) * (w / 2.0);
  for (int dy = lo; dy <= hi; ++dy) {
    for (int dx = lo; dx <= hi; ++dx) {
      const double fx = dx - centre;
      const double fy = dy - centre;
      if (fx * fx + fy * fy <= r2) picture_->SetPixel(x + dx, y + dy, pen.color);
    }
  }
}

namespace {

// Classic Bresenham: the major axis steps every pixel, the minor axis when the error passes
// the midpoint (a tie does not step). Calls plot(x, y, i) for the i-th point, end point excluded.
template <typename PlotPoint>
int WalkLine(Point from, int x1, int y1, PlotPoint plot) {
  int x = from.x;
  int y = from.y;
  const int dx = std::abs(x1 - x);
  const int dy = std::abs(y1 - y);
  const int sx = x < x1 ? 1 : -1;
  const int sy = y < y1 ? 1 : -1;
  const bool xMajor = dx >= dy;
  const int major = xMajor ? dx : dy;
  const int minor = xMajor ? dy : dx;
  int d = 2 * minor - major;
  for (int i = 0; i < major; ++i) {
    plot(x, y, i);
    if (d > 0) {
      if (xMajor) {
        y += sy;
      } else {
        x += sx;
      }
      d -= 2 * major;
    }
    d += 2 * minor;
    if (xMajor) {
      x += sx;
    } else {
      y += sy;
    }
  }
  return major;
}

// Rows `from` to `to` (inclusive, either way round) of column x, clipped to the picture.
void VerticalRun(Picture& p, int x, int from, int to, Color c) {
  if (x < 0 || x >= p.Width()) return;
  if (from > to) std::swap(from, to);
  from = std::max(from, 0);
  to = std::min(to, p.Height() - 1);
  const std::ptrdiff_t stride = p.Width();  // a local: the stores cannot change it
  Color* pixel = p.Data() + from * stride + x;
  for (int y = from; y <= to; ++y, pixel += stride) *pixel = c;
}

// Columns painted together: a block of fixed width is one the compiler paints with vector
// instructions.
constexpr int kBlockColumns = 16;

// Row y of the columns whose runs are from[i]..to[i]: each pixel a run covers takes colour c.
// Without branches (from <= y <= to when both differences are negative) or aliasing.
template <int N>
void PaintRowOfRuns(Color* __restrict row, const int* __restrict from, const int* __restrict to,
                    int y, Color c) {
  for (int i = 0; i < N; ++i) {
    const auto inside = static_cast<Color>(((from[i] - y - 1) & (y - to[i] - 1)) >> 31);
    row[i] = (row[i] & ~inside) | (c & inside);
  }
}

// Rows top to bottom of the runs from[i]..to[i] of the n columns that start at `first`, rows
// `stride` pixels apart. Compiled for the wider vector units of newer processors too; the best
// one the processor has is chosen when the program loads. Not under ThreadSanitizer, whose
// runtime is not up yet when the loader makes that choice.
#if defined(__SANITIZE_THREAD__)
#define SONOQUILL_VECTOR_CLONES
#else
#define SONOQUILL_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#endif
SONOQUILL_VECTOR_CLONES void PaintRuns(Color* first, std::ptrdiff_t stride, const int* from,
                                       const int* to, int n, int top, int bottom, Color c) {
  for (int y = top; y <= bottom; ++y) {
    Color* row = first + y * stride;
    int i = 0;
    for (; i + kBlockColumns <= n; i += kBlockColumns) {
      PaintRowOfRuns<kBlockColumns>(row + i, from + i, to + i, y, c);
    }
    for (; i < n; ++i) PaintRowOfRuns<1>(row + i, from + i, to + i, y, c);
  }
}

}  // namespace

void Canvas::LineTo(int x1, int y1) {
  if (pen.width <= 1 && pen.style == PenStyle::Solid) {
    // The common thin solid line sets its pixels directly (loading a second draws ~100000 of
    // them). A vertical one is a run down its column; one that moves one column across, which
    // joins the columns of a loaded second and of the generated view, is at most two runs.
    Picture& p = *picture_;
    const Color c = pen.color;
    const int x0 = penPos_.x;
    const int y0 = penPos_.y;
    if (x1 == x0) {
      if (y1 != y0) VerticalRun(p, x0, y0, y0 < y1 ? y1 - 1 : y1 + 1, c);
    } else if (std::abs(x1 - x0) == 1) {
      const StepAcross step = ThinStepAcross(y0, y1);
      VerticalRun(p, x0, step.first.from, step.first.to, c);
      if (step.next.from <= step.next.to) VerticalRun(p, x1, step.next.from, step.next.to, c);
    } else {
      WalkLine(penPos_, x1, y1, [&p, c](int x, int y, int) { p.SetPixel(x, y, c); });
    }
  } else {
    const int major = WalkLine(penPos_, x1, y1, [this](int x, int y, int i) { Plot(x, y, i); });
    // A thin line leaves out its end point; a wide one ends in a round cap around it.
    if (pen.width > 1) Plot(x1, y1, major);
  }
  penPos_ = {x1, y1};
}

void Canvas::FillColumnRuns(int firstX, std::span<const ColumnRun> runs) {
  Picture& p = *picture_;
  const int count = static_cast<int>(runs.size());
  // The runs whose columns lie inside the picture, and the rows any of them covers. Each run is
  // clamped near the picture, so that the differences below cannot overflow.
  const int begin = std::clamp(-firstX, 0, count);
  const int n = std::clamp(p.Width() - firstX, begin, count) - begin;
  std::vector<int> from(static_cast<std::size_t>(n));
  std::vector<int> to(static_cast<std::size_t>(n));
  int top = p.Height();
  int bottom = -1;
  for (std::size_t i = 0; i < from.size(); ++i) {
    const ColumnRun& r = runs[static_cast<std::size_t>(begin) + i];
    from[i] = std::clamp(r.from, -1, p.Height());
    to[i] = std::clamp(r.to, -1, p.Height());
    if (r.from > r.to) continue;
    top = std::min(top, from[i]);
    bottom = std::max(bottom, to[i]);
  }
  top = std::max(top, 0);
  bottom = std::min(bottom, p.Height() - 1);
  // Row by row, in the order of memory: several times quicker than column by column when the
  // runs are long.
  PaintRuns(p.Data() + firstX + begin, p.Width(), from.data(), to.data(), n, top, bottom,
            pen.color);
}

void Canvas::FillRect(int left, int top, int right, int bottom) {
  const int l = std::max(left, 0);
  const int t = std::max(top, 0);
  const int r = std::min(right, picture_->Width());
  const int b = std::min(bottom, picture_->Height());
  Color* data = picture_->Data();
  for (int y = t; y < b; ++y) {
    std::fill(data + static_cast<std::ptrdiff_t>(y) * picture_->Width() + l,
              data + static_cast<std::ptrdiff_t>(y) * picture_->Width() + r, brushColor);
  }
}

void Canvas::TextOut(int x, int y, const std::string& utf8) {
  const GlyphMask mask = GlyphSourceFor(utf8).Render(utf8);
  for (int row = 0; row < mask.height; ++row) {
    for (int col = 0; col < mask.width; ++col) {
      picture_->SetPixel(x + col, y + row, mask.At(col, row) ? fontColor : brushColor);
    }
  }
}

void Canvas::CopyRect(int dx, int dy, const Picture& source, int sx, int sy, int width,
                      int height) {
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width; ++col) {
      if (!source.Contains(sx + col, sy + row)) continue;
      picture_->SetPixel(dx + col, dy + row, source.Pixel(sx + col, sy + row));
    }
  }
}

}  // namespace gdi
