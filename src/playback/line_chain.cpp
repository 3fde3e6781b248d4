#include "playback/line_chain.h"

#include <algorithm>
#include <cstdlib>

namespace playback {

LineChain::LineChain(gdi::Canvas& canvas)
    : canvas_(canvas),
      merge_(canvas.pen.width <= 1 && canvas.pen.style == gdi::PenStyle::Solid),
      pos_(canvas.PenPos()) {}

void LineChain::LineTo(int x, int y) {
  if (merge_ && x == pos_.x) {
    // A vertical line covers its start and stops one row before its end.
    if (y != pos_.y) Cover(pos_.y < y ? pos_.y : y + 1, pos_.y < y ? y - 1 : pos_.y);
    pos_.y = y;
    return;
  }
  if (merge_ && (x == pos_.x + 1 || x == pos_.x - 1)) {
    // One column across, as a thin line walks it: a flat line is its start point alone; a steep
    // one stays in this column up to its point dy / 2, then goes on in the next.
    const int dy = std::abs(y - pos_.y);
    const int sy = pos_.y < y ? 1 : -1;
    const int half = dy >= 2 ? dy / 2 : 0;
    const int start = pos_.y;
    const int turn = start + half * sy;
    Cover(std::min(start, turn), std::max(start, turn));
    Flush();
    pos_ = {x, y};
    if (dy >= 2 && dy - 1 > half) {
      const int first = start + (half + 1) * sy;
      const int last = y - sy;
      Cover(std::min(first, last), std::max(first, last));
    }
    return;
  }
  Flush();
  canvas_.MoveTo(pos_.x, pos_.y);
  canvas_.LineTo(x, y);
  pos_ = {x, y};
}

void LineChain::Flush() {
  if (from_ > to_) return;
  canvas_.MoveTo(pos_.x, from_);
  canvas_.LineTo(pos_.x, to_ + 1);
  from_ = 1;
  to_ = 0;
}

void LineChain::Finish() {
  Flush();
  canvas_.MoveTo(pos_.x, pos_.y);
}

}  // namespace playback
