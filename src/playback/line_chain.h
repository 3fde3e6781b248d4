// A chain of canvas lines drawn with fewer strokes. Loading a second draws ten lines into every
// column of a picture, mostly vertical and overlapping, and one line across to the next column;
// merged into the rows they cover, each column is one stroke, with the same pixels.
#pragma once

#include "platform/gdi/canvas.h"

namespace playback {

class LineChain {
 public:
  // Starts at the canvas's pen position.
  explicit LineChain(gdi::Canvas& canvas);
  // As canvas.LineTo(x, y): the pixels of the line without its end point.
  void LineTo(int x, int y);
  // Draws what is pending and leaves the pen at the last point, as the plain chain would.
  void Finish();

 private:
  void Flush();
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
};

}  // namespace playback
