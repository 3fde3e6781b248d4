/*
 * Builds the stacked strip image from segment pictures and moves it to and from PNG files. StripOf
 * converts each 0x00BBGGRR pixel to opaque RGBA; ReadPictureImage has the PNG reader refuse,
 * before decoding, any size that is neither a whole strip nor one picture.
 */
#include "picturefile/picture_strip.h"

#include <algorithm>

#include "picturefile/png_file.h"

namespace picturefile {

gdi::RgbaImage StripOf(std::span<const gdi::Picture* const> pictures, const StripShape& shape) {
  gdi::RgbaImage strip(shape.width, shape.height * shape.count);
  // Pictures past shape.count are dropped; when fewer are given, the later bands stay untouched.
  const std::size_t count = std::min(pictures.size(), static_cast<std::size_t>(shape.count));
  for (std::size_t k = 0; k < count; ++k) {
    const gdi::Picture* picture = pictures[k];
    if (picture == nullptr) continue;
    const int top = static_cast<int>(k) * shape.height;
    // Clipped to both sizes: a larger picture is cropped, and a smaller one leaves the rest of its
    // band untouched.
    for (int y = 0; y < std::min(shape.height, picture->Height()); ++y) {
      for (int x = 0; x < std::min(shape.width, picture->Width()); ++x) {
        const gdi::Color c = picture->Pixel(x, y);  // 0x00BBGGRR
        strip.At(x, top + y) = {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                                static_cast<std::uint8_t>(c >> 16), 0xFF};
      }
    }
  }
  return strip;
}

wavefile::Result<gdi::RgbaImage> ReadPictureImage(const std::string& path,
                                                  const StripShape& shape) {
  return ReadPng(path,
                 [&](int w, int h) { return shape.IsStrip(w, h) || shape.IsOnePicture(w, h); });
}

wavefile::Result<void> WriteStrip(const std::string& path,
                                  std::span<const gdi::Picture* const> pictures,
                                  const StripShape& shape) {
  return WritePng(path, StripOf(pictures, shape));
}

}  // namespace picturefile
