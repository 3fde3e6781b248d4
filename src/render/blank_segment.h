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

// Draws over the whole of the canvas's picture; leaves the pen solid and the font colour black.
void DrawBlankSegment(gdi::Canvas& canvas, int leftMargin, int topMargin, int sampleRate);

}  // namespace render
