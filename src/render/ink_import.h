// A segment picture rebuilt from an image that a paint program may have edited: a blank segment
// with the image's ink in exact black. Only the drawing zone carries ink, so whatever else the
// image holds (its copy of the axes and labels, a stray mark in the margin) is drawn anew.
#pragma once

#include "platform/gdi/canvas.h"
#include "platform/gdi/rgba_image.h"

namespace render {

// Dark in all three colours and mostly opaque: a stroke that a paint program smoothed with dark
// grey edges is still ink.
constexpr bool IsInk(const gdi::RgbaPixel& p) {
  return p.r <= 0x40 && p.g <= 0x40 && p.b <= 0x40 && p.a >= 128;
}

// Draws the blank segment over `canvas`'s picture, then blackens each pixel of the drawing zone
// whose pixel in `image`, `firstRow` rows down, is ink. The image must be at least as wide as
// the picture and hold its rows from `firstRow`.
void RebuildFromImage(gdi::Canvas& canvas, const gdi::RgbaImage& image, int firstRow,
                      int leftMargin, int topMargin, int sampleRate);

}  // namespace render
