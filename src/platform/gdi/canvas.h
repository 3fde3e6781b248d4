// Drawing on a picture with the pixel rules the program depends on: a line covers its first point
// and stops one pixel before its end; wide pens are bands of their width centred on the segment
// with round caps; fills, opaque text and block copies are clipped to the picture.
#pragma once

#include <algorithm>
#include <span>
#include <string>

#include "platform/gdi/glyphs.h"
#include "platform/gdi/picture.h"

namespace gdi {

enum class PenStyle { Solid, Dot };

struct Pen {
  Color color = kBlack;
  int width = 1;
  PenStyle style = PenStyle::Solid;
};

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

// Rows from to to, inclusive, of one column; none when from > to.
struct ColumnRun {
  int from = 1;
  int to = 0;
};

// The rows a thin line covers going one column across, from row y0 to row y1: as it walks, it stays
// in its first column up to its point |y1 - y0| / 2 and goes on in the next, leaving out its end
// point. A line of one row or none is its start point alone.
struct StepAcross {
  ColumnRun first;
  ColumnRun next;  // none for a line of one row or none
};
constexpr StepAcross ThinStepAcross(int y0, int y1) {
  const int dy = y0 < y1 ? y1 - y0 : y0 - y1;
  const int sy = y0 < y1 ? 1 : -1;
  const int half = dy >= 2 ? dy / 2 : 0;
  const int turn = y0 + half * sy;
  StepAcross step{{std::min(y0, turn), std::max(y0, turn)}, {}};
  if (dy - 1 > half) {
    const int first = y0 + (half + 1) * sy;
    const int last = y1 - sy;
    step.next = {std::min(first, last), std::max(first, last)};
  }
  return step;
}

class Canvas {
 public:
  explicit Canvas(Picture& picture) : picture_(&picture) {}

  Picture& Target() { return *picture_; }

  Pen pen;
  Color brushColor = 0xFFFFFF;  // fill colour and the opaque background of text
  Color fontColor = kBlack;

  Point PenPos() const { return penPos_; }
  void MoveTo(int x, int y) { penPos_ = {x, y}; }
  // Draws from the pen position to (x, y) and leaves the pen there.
  void LineTo(int x, int y);
  // Sets rows runs[i] of column firstX + i to the pen colour, clipped to the picture, as thin
  // vertical lines would; the pen stays where it is. Walks the picture row by row, in the order of
  // memory, which is several times quicker than column by column when the runs are long.
  void FillColumnRuns(int firstX, std::span<const ColumnRun> runs);

  // Fills [left, right) x [top, bottom) with the brush colour.
  void FillRect(int left, int top, int right, int bottom);
  // Text with its top-left corner at (x, y), drawn in the font colour on the brush colour.
  void TextOut(int x, int y, const std::string& utf8);
  // Copies a width x height block of `source` at (sx, sy) to (dx, dy), clipped to both pictures.
  void CopyRect(int dx, int dy, const Picture& source, int sx, int sy, int width, int height);

  // Back to a fresh canvas: default pen, brush, font colour and pen position.
  void ResetTools();

 private:
  void Plot(int x, int y, int index);
  Picture* picture_;
  Point penPos_;
};

}  // namespace gdi
