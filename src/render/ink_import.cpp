/*
 * Starts from a blank segment, then copies ink from the image into the drawing zone as exact black
 * pixels.
 */
#include "render/ink_import.h"

#include <algorithm>

#include "render/blank_segment.h"

namespace render {

void RebuildFromImage(gdi::Canvas& canvas, const gdi::RgbaImage& image, int firstRow,
                      int leftMargin, int topMargin, int sampleRate) {
  DrawBlankSegment(canvas, leftMargin, topMargin, sampleRate);
  gdi::Picture& picture = canvas.Target();
  const DrawingZone zone(leftMargin, topMargin, picture.Height(), sampleRate);
  const int right = std::min({zone.right, picture.Width(), image.width});
  // The last row is the smallest of zone.bottom, the picture's last row and the image's last row
  // after skipping firstRow.
  const int bottom = std::min({zone.bottom, picture.Height() - 1, image.height - firstRow - 1});
  for (int y = std::max(zone.top, 0); y <= bottom; ++y) {
    for (int x = std::max(zone.left, 0); x < right; ++x) {
      if (IsInk(image.At(x, firstRow + y))) picture.SetPixel(x, y, gdi::kBlack);
    }
  }
}

}  // namespace render
