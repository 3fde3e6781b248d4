// Fuzz target for the PNG reader of the picture import and the command line's conversions: every
// input is read from memory, through the same byte source interface as a file. Whatever the bytes,
// an image must have the size that was accepted and every pixel, and a refusal must say why. The
// run's malloc limit (run.sh) holds the reader to the image plus its allowance, whatever the chunks
// claim.
#include <cstddef>
#include <cstdint>

#include "picturefile/png_file.h"
#include "support/memory_byte_source.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

// Images up to 256 KiB decoded. The reader treats every size alike; a larger one would only spend
// the run clearing its buffer (a limit of 4 MiB ran at a tenth of the speed).
constexpr long kMaxPixels = long{1} << 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemoryByteSource memory(data, size);
  int acceptedWidth = 0;
  int acceptedHeight = 0;
  const wavefile::Result<gdi::RgbaImage> read = picturefile::ReadPng(memory, [&](int w, int h) {
    acceptedWidth = w;
    acceptedHeight = h;
    return w > 0 && h > 0 && long{w} * h <= kMaxPixels;
  });
  if (read) {
    const gdi::RgbaImage& image = read.value();
    Require(image.width == acceptedWidth && image.height == acceptedHeight);
    Require(image.pixels.size() ==
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    return 0;
  }
  const wavefile::FileError& error = read.error();
  switch (error.fault) {
    case wavefile::Fault::NotPng:
      Require(error.image != wavefile::ImageFault::None);
      if (error.image == wavefile::ImageFault::ChunkPastEnd ||
          error.image == wavefile::ImageFault::ChunkTooLong) {
        Require(error.chunk.size() == 4);
      }
      break;
    case wavefile::Fault::WrongSize:
      // A side beyond an int is refused before it is offered.
      Require(error.width > 0x7FFFFFFFu || error.height > 0x7FFFFFFFu ||
              (static_cast<int>(error.width) == acceptedWidth &&
               static_cast<int>(error.height) == acceptedHeight));
      break;
    default:
      // Bytes in memory cannot fail to be read or opened.
      Require(false);
  }
  return 0;
}
