/*
 * Paints a blank segment over the canvas's whole picture: a fill, blue axes and an end marker,
 * dotted limit lines topMargin rows from each edge, and scale labels.
 */
#include "render/blank_segment.h"

namespace render {

void DrawBlankSegment(gdi::Canvas& canvas, int leftMargin, int topMargin, int sampleRate) {
  const int width = canvas.Target().Width();
  const int height = canvas.Target().Height();
  const int mid = height / 2;
  // For example, leftMargin 20 and sampleRate 44100 put the marker at column 20 + 441 = 461.
  const int marker = SegmentEndColumn(leftMargin, sampleRate);

  canvas.brushColor = gdi::kInfoBackground;
  canvas.FillRect(0, 0, width, height);

  canvas.pen = {gdi::kBlue, 1, gdi::PenStyle::Solid};
  canvas.MoveTo(leftMargin, 0);
  canvas.LineTo(leftMargin, height);
  canvas.MoveTo(0, mid);
  canvas.LineTo(width, mid);
  canvas.MoveTo(marker, 0);
  canvas.LineTo(marker, height);

  // Only the two limit lines are dotted; the pen returns to solid for the callers' later strokes.
  canvas.pen.style = gdi::PenStyle::Dot;
  canvas.MoveTo(leftMargin, topMargin);
  canvas.LineTo(width, topMargin);
  canvas.MoveTo(leftMargin, height - topMargin);
  canvas.LineTo(width, height - topMargin);
  canvas.pen.style = gdi::PenStyle::Solid;

  canvas.fontColor = gdi::kBlue;
  // Labels sit 14 pixels left of the time axis, slightly offset from their lines.
  canvas.TextOut(leftMargin - 14, mid + 2, " 0");
  canvas.TextOut(leftMargin - 14, topMargin - 4, " 1");
  canvas.TextOut(leftMargin - 14, height - topMargin - 4, "-1");
  canvas.fontColor = gdi::kBlack;
}

}  // namespace render
