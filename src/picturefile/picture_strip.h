// A window's segment pictures as one image for paint programs: the pictures one under another,
// picture k at rows k * height onward, pixel for pixel. An image read back replaces either all of
// them (a whole strip) or one (an image of one picture's size).
#pragma once

#include <span>
#include <string>

#include "platform/gdi/picture.h"
#include "platform/gdi/rgba_image.h"
#include "wavefile/file_result.h"

namespace picturefile {

struct StripShape {
  int width = 0;  // of one picture
  int height = 0;
  int count = 0;  // pictures in a strip
  bool IsStrip(int w, int h) const { return w == width && h == height * count; }
  bool IsOnePicture(int w, int h) const { return w == width && h == height; }
};

// The pictures stacked, opaque; a missing (null) picture leaves its rows transparent.
gdi::RgbaImage StripOf(std::span<const gdi::Picture* const> pictures, const StripShape& shape);

// A PNG image of a strip's or of one picture's size; any other size is refused (WrongSize)
// before it is decoded.
wavefile::Result<gdi::RgbaImage> ReadPictureImage(const std::string& path, const StripShape& shape);

// Writes the strip of `pictures` as a PNG file.
wavefile::Result<void> WriteStrip(const std::string& path,
                                  std::span<const gdi::Picture* const> pictures,
                                  const StripShape& shape);

}  // namespace picturefile
