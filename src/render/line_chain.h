// A chain of canvas lines drawn with fewer strokes. Loading a second draws ten lines into every
// column of a picture, mostly vertical and overlapping, and one line across to the next column;
// merged into the rows they cover, each column is one run, and the runs of neighbouring columns
// are painted together row by row, with the same pixels.
#pragma once

#include <vector>

#include "platform/gdi/canvas.h"

namespace render {

class LineChain {
 public:
  // Starts at the canvas's pen position.
  explicit LineChain(gdi::Canvas& canvas);
  // As canvas.LineTo(x, y): the pixels of the line without its end point.
  void LineTo(int x, int y);
  // Draws what is pending and leaves the pen at the last point, as the plain chain would.
  void Finish();

 private:
  // The rows of column pos_.x join the batch of runs, to be painted later.
  void Flush();
  // Paints the batch of runs.
  void PaintRuns();
  // Rows from to to (inclusive) of column pos_.x join the pending ones.
  void Cover(int from, int to) {
    if (from_ > to_) {
      from_ = from;
      to_ = to;
    } else {
      from_ = from < from_ ? from : from_;
      to_ = to > to_ ? to : to_;
    }
  }

  gdi::Canvas& canvas_;
  bool merge_;  // only a thin solid pen draws a vertical line as exactly the rows it passes
  gdi::Point pos_;
  // The rows of column pos_.x that the lines cover, none when from > to. They leave no gap: each
  // line covers the row where the next starts, and a line across ends next to where the column's
  // first line starts.
  int from_ = 1;
  int to_ = 0;
  // Runs of the columns from runsX_ on, one each, painted together row by row: a picture is
  // laid out row by row, and runs in adjacent columns share its memory. All are in the pen's
  // colour, so the order in which lines and runs reach the picture does not matter.
  int runsX_ = 0;
  std::vector<gdi::ColumnRun> runs_;
};

// Inline: it runs once for every sample of a loaded second.
inline void LineChain::LineTo(int x, int y) {
  if (merge_ && x == pos_.x) {
    // A vertical line covers its start and stops one row before its end.
    if (y != pos_.y) Cover(pos_.y < y ? pos_.y : y + 1, pos_.y < y ? y - 1 : pos_.y);
    pos_.y = y;
    return;
  }
  if (merge_ && (x == pos_.x + 1 || x == pos_.x - 1)) {
    // One column across: the rows the canvas would set in this column and in the next.
    const gdi::StepAcross step = gdi::ThinStepAcross(pos_.y, y);
    Cover(step.first.from, step.first.to);
    Flush();
    pos_ = {x, y};
    if (step.next.from <= step.next.to) Cover(step.next.from, step.next.to);
    return;
  }
  Flush();
  canvas_.MoveTo(pos_.x, pos_.y);
  canvas_.LineTo(x, y);
  pos_ = {x, y};
}

}  // namespace render
