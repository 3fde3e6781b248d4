// A raster as other programs' image files hold it: 8-bit red, green, blue and alpha per pixel.
// Pictures read from and written to such files pass through it.
#pragma once

#include <cstdint>
#include <vector>

namespace gdi {

struct RgbaPixel {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;
};

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<RgbaPixel> pixels;  // row-major, width * height

  RgbaImage() = default;
  RgbaImage(int w, int h)
      : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {}
  const RgbaPixel& At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
  RgbaPixel& At(int x, int y) {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

}  // namespace gdi
