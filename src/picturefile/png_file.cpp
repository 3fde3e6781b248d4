#include "picturefile/png_file.h"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include "wavefile/replacing_file.h"

namespace picturefile {

using wavefile::Fault;
using wavefile::FileError;

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// libpng's simplified reader and writer, freed on every way out.
struct PngImage {
  png_image image{};
  PngImage() { image.version = PNG_IMAGE_VERSION; }
  ~PngImage() { png_image_free(&image); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
};

}  // namespace

wavefile::Result<gdi::RgbaImage> ReadPng(const std::string& path,
                                         const std::function<bool(int w, int h)>& sizeAccepted) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return wavefile::SystemError(Fault::CannotOpen, "cannot open", path);
  struct stat info {};
  if (fstat(fileno(file.get()), &info) != 0) {
    return wavefile::SystemError(Fault::ReadFailed, "cannot read", path);
  }
  if (!S_ISREG(info.st_mode)) return FileError{Fault::CannotOpen, "cannot open", path, EISDIR, 0};

  PngImage png;
  if (png_image_begin_read_from_stdio(&png.image, file.get()) == 0) {
    return FileError{Fault::NotPng,
                     std::string("not a PNG image (") + png.image.message + "):", path, 0, 0};
  }
  const auto width = static_cast<int>(png.image.width);
  const auto height = static_cast<int>(png.image.height);
  if (png.image.width > 0x7FFFFFFFu || png.image.height > 0x7FFFFFFFu ||
      !sizeAccepted(width, height)) {
    return FileError{Fault::WrongSize,
                     "an image of " + std::to_string(png.image.width) + " x " +
                         std::to_string(png.image.height) + " pixels:",
                     path, 0, 0};
  }
  png.image.format = PNG_FORMAT_RGBA;
  gdi::RgbaImage out(width, height);
  static_assert(sizeof(gdi::RgbaPixel) == 4);
  if (png_image_finish_read(&png.image, nullptr, out.pixels.data(), 0, nullptr) == 0) {
    return FileError{Fault::NotPng,
                     std::string("a damaged PNG image (") + png.image.message + "):", path, 0, 0};
  }
  return out;
}

wavefile::Result<void> WritePng(const std::string& path, const gdi::RgbaImage& image) {
  PngImage png;
  png.image.width = static_cast<png_uint_32>(image.width);
  png.image.height = static_cast<png_uint_32>(image.height);
  png.image.format = PNG_FORMAT_RGBA;
  // The first call measures, the second encodes.
  png_alloc_size_t size = 0;
  if (png_image_write_to_memory(&png.image, nullptr, &size, 0, image.pixels.data(), 0, nullptr) ==
      0) {
    return FileError{Fault::WriteFailed,
                     std::string("cannot encode (") + png.image.message + "):", path, 0, 0};
  }
  std::vector<unsigned char> bytes(size);
  if (png_image_write_to_memory(&png.image, bytes.data(), &size, 0, image.pixels.data(), 0,
                                nullptr) == 0) {
    return FileError{Fault::WriteFailed,
                     std::string("cannot encode (") + png.image.message + "):", path, 0, 0};
  }
  wavefile::ReplacingFile file;
  file.Create(path);
  file.Append(bytes.data(), size);
  return file.Finish(size);
}

}  // namespace picturefile
