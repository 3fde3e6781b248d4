// The blank segment picture that every canvas and thumbnail starts from: the tooltip-coloured
// background, the blue zero line, time axis and segment-end marker, the dotted limit lines and
// the scale texts, drawn for one sampling rate.
#pragma once

#include "platform/gdi/canvas.h"

namespace render {

// The column of the segment-end marker: a segment holds sampleRate / 100 sound columns. Pen
// strokes, the paste frame and the drawing zone stop left of it.
constexpr int SegmentEndColumn(int leftMargin, int sampleRate) {
  return leftMargin + sampleRate / 100;
}

// Where the pen draws on a segment picture `height` rows high: the sound columns left of the
// segment-end marker, between the two dotted limit lines (both included).
struct DrawingZone {
  int left = 0;
  int right = 0;  // the marker's column, outside the zone
  int top = 0;
  int bottom = 0;  // inside the zone

  constexpr DrawingZone(int leftMargin, int topMargin, int height, int sampleRate)
      : left(leftMargin),
        right(SegmentEndColumn(leftMargin, sampleRate)),
        top(topMargin),
        bottom(height - topMargin) {}
  constexpr bool Contains(int x, int y) const {
    return x >= left && x < right && y >= top && y <= bottom;
  }
};

// Draws over the whole of the canvas's picture; leaves the pen solid and the font colour black.
void DrawBlankSegment(gdi::Canvas& canvas, int leftMargin, int topMargin, int sampleRate);

}  // namespace render
