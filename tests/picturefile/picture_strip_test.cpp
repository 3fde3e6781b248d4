// Picture strips through PNG files: pictures out and back exactly, a paint program's smoothed
// dark stroke taken as ink, and every image that is not a picture refused before anything changes.
#include "picturefile/picture_strip.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>

#include "picturefile/png_file.h"
#include "platform/gdi/canvas.h"
#include "render/blank_segment.h"
#include "render/ink_import.h"
#include "support/temp_dir.h"

namespace {

constexpr picturefile::StripShape kShape{510, 240, 10};
constexpr int kRate = 44100;

gdi::Picture Blank() {
  gdi::Picture p(510, 240);
  gdi::Canvas canvas(p);
  render::DrawBlankSegment(canvas, 30, 20, kRate);
  return p;
}

gdi::Picture Rebuilt(const gdi::RgbaImage& image, int firstRow) {
  gdi::Picture p(510, 240);
  gdi::Canvas canvas(p);
  render::RebuildFromImage(canvas, image, firstRow, 30, 20, kRate);
  return p;
}

TEST(PictureStrip, PicturesComeBackFromTheirPngFileExactly) {
  // Ten pictures as a user leaves them: strokes of every pen width, ink on the axes and on the
  // zone's edges (the first and last sound column, the top and bottom limit rows).
  std::array<gdi::Picture, 10> pictures;
  std::array<const gdi::Picture*, 10> pointers{};
  for (int k = 0; k < 10; ++k) {
    gdi::Picture& p = pictures[static_cast<std::size_t>(k)] = Blank();
    gdi::Canvas canvas(p);
    canvas.pen = {gdi::kBlack, 1 << (k % 4), gdi::PenStyle::Solid};
    canvas.MoveTo(60 + k, 60);
    canvas.LineTo(200, 120 + k * 5);
    canvas.LineTo(300, 90);
    p.SetPixel(30, 20, gdi::kBlack);
    p.SetPixel(470, 220, gdi::kBlack);
    p.SetPixel(100 + k, 120, gdi::kBlack);
    pointers[static_cast<std::size_t>(k)] = &p;
  }
  TempDir dir;
  const std::string path = dir.File("strip.png");
  ASSERT_TRUE(picturefile::WriteStrip(path, pointers, kShape));

  const wavefile::Result<gdi::RgbaImage> read = picturefile::ReadPictureImage(path, kShape);
  ASSERT_TRUE(read) << read.error().Text();
  ASSERT_EQ(read.value().width, 510);
  ASSERT_EQ(read.value().height, 2400);
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(Rebuilt(read.value(), 240 * k), pictures[static_cast<std::size_t>(k)])
        << "picture " << k;
  }
}

TEST(PictureStrip, ASmoothedDarkStrokeIsInkAndPaleOrSeeThroughPixelsAreNot) {
  gdi::RgbaImage image(510, 240);
  for (auto& px : image.pixels) px = {255, 255, 255, 255};
  const struct {
    int x;
    gdi::RgbaPixel pixel;
    bool ink;
  } cases[] = {
      {100, {0x40, 0x40, 0x40, 255}, true},   // the grey edge of a smoothed stroke
      {101, {0x10, 0x00, 0x30, 128}, true},   // half covered, still dark
      {102, {0x41, 0x00, 0x00, 255}, false},  // one colour too light
      {103, {0x00, 0x00, 0x00, 127}, false},  // mostly see-through
      {104, {0x00, 0x00, 0xFF, 255}, false},  // the blue of the axes
  };
  for (const auto& c : cases) image.At(c.x, 50) = c.pixel;
  // Dark pixels outside the drawing zone: the margin, above the top limit, past the marker.
  image.At(10, 50) = {0, 0, 0, 255};
  image.At(200, 5) = {0, 0, 0, 255};
  image.At(471, 50) = {0, 0, 0, 255};

  const gdi::Picture picture = Rebuilt(image, 0);
  const gdi::Picture blank = Blank();
  for (const auto& c : cases) {
    EXPECT_EQ(picture.Pixel(c.x, 50), c.ink ? gdi::kBlack : blank.Pixel(c.x, 50)) << c.x;
  }
  EXPECT_EQ(picture.Pixel(10, 50), blank.Pixel(10, 50));
  EXPECT_EQ(picture.Pixel(200, 5), blank.Pixel(200, 5));
  EXPECT_EQ(picture.Pixel(471, 50), blank.Pixel(471, 50));
}

TEST(PictureStrip, ImagesThatAreNoPictureAreRefusedWithTheReason) {
  TempDir dir;
  const auto png = [&](const std::string& name, int w, int h) {
    gdi::RgbaImage image(w, h);
    EXPECT_TRUE(picturefile::WritePng(dir.File(name), image));
    return dir.File(name);
  };
  const struct {
    std::string path;
    wavefile::Fault fault;
  } cases[] = {
      {png("wide.png", 511, 240), wavefile::Fault::WrongSize},
      {png("tall.png", 510, 2401), wavefile::Fault::WrongSize},
      {png("half.png", 510, 1200), wavefile::Fault::WrongSize},
      {dir.Write("text.png", {'h', 'e', 'l', 'l', 'o'}), wavefile::Fault::NotPng},
      {dir.File("missing.png"), wavefile::Fault::CannotOpen},
      {dir.path().string(), wavefile::Fault::CannotOpen},  // a folder
  };
  for (const auto& c : cases) {
    const wavefile::Result<gdi::RgbaImage> read = picturefile::ReadPictureImage(c.path, kShape);
    ASSERT_FALSE(read) << c.path;
    EXPECT_EQ(read.error().fault, c.fault) << read.error().Text();
    EXPECT_NE(read.error().Text().find(c.path), std::string::npos);
  }
  // The two sizes of a picture are taken.
  EXPECT_TRUE(picturefile::ReadPictureImage(png("one.png", 510, 240), kShape));
  EXPECT_TRUE(picturefile::ReadPictureImage(png("all.png", 510, 2400), kShape));

  // A truncated file is refused, not half read.
  const std::string whole = png("cut.png", 510, 240);
  std::ifstream in(whole, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  bytes.resize(bytes.size() / 2);
  const wavefile::Result<gdi::RgbaImage> cut =
      picturefile::ReadPictureImage(dir.Write("cut.png", bytes), kShape);
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error().fault, wavefile::Fault::NotPng);
}

}  // namespace
