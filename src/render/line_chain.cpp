/*
 * Gathers the rows each column's lines cover into one run, and paints runs of adjacent columns as
 * one batch.
 */
#include "render/line_chain.h"

namespace render {

LineChain::LineChain(gdi::Canvas& canvas)
    : canvas_(canvas),
      merge_(canvas.pen.width <= 1 && canvas.pen.style == gdi::PenStyle::Solid),
      pos_(canvas.PenPos()) {
  runs_.reserve(static_cast<std::size_t>(canvas.Target().Width()));
}

void LineChain::Flush() {
  if (from_ > to_) return;
  // A column not next after the batch paints it and starts a new batch there.
  if (pos_.x != runsX_ + static_cast<int>(runs_.size())) {
    PaintRuns();
    runsX_ = pos_.x;
  }
  runs_.push_back({from_, to_});
  from_ = 1;
  to_ = 0;
}

void LineChain::PaintRuns() {
  if (!runs_.empty()) canvas_.FillColumnRuns(runsX_, runs_);
  runs_.clear();
}

void LineChain::Finish() {
  Flush();
  PaintRuns();
  canvas_.MoveTo(pos_.x, pos_.y);
}

}  // namespace render
