#include "picturefile/png_file.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <optional>
#include <vector>

#include "wavefile/replacing_file.h"

namespace picturefile {

using wavefile::ByteSource;
using wavefile::Fault;
using wavefile::FileError;
using wavefile::ImageFault;

namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// What the decoder may hold for one chunk. The rows stream through buffers of a row's size, so
// this bounds what a file can make the reader hold besides the image itself.
constexpr png_alloc_size_t kChunkMemoryLimit = png_alloc_size_t{4} << 20;
constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFFu;

std::uint32_t BigEndian(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// A chunk type as text; bytes that are no letters show as '?'.
std::string ChunkType(const unsigned char* p) {
  std::string type(reinterpret_cast<const char*>(p), 4);
  for (char& c : type) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) c = '?';
  }
  return type;
}

FileError ImageError(ImageFault fault, std::string action, std::string path,
                     std::string chunk = "") {
  FileError error{Fault::NotPng, std::move(action), std::move(path), 0, 0};
  error.image = fault;
  error.chunk = std::move(chunk);
  return error;
}

struct Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The signature and the size in the header chunk, which must come first.
wavefile::Result<Size> ReadHeader(ByteSource& source) {
  const std::string& name = source.Name();
  if (source.Size() == 0) return ImageError(ImageFault::Empty, "an empty file:", name);
  unsigned char head[33] = {};
  const wavefile::Result<std::uint64_t> got = source.ReadAt(0, head, sizeof head);
  if (!got) return got.error();
  if (got.value() < sizeof kSignature || std::memcmp(head, kSignature, sizeof kSignature) != 0) {
    return ImageError(ImageFault::NoSignature, "not a PNG image:", name);
  }
  if (got.value() < sizeof head || BigEndian(head + 8) != 13 ||
      std::memcmp(head + 12, "IHDR", 4) != 0) {
    return ImageError(ImageFault::Damaged, "a PNG image without its IHDR chunk first:", name,
                      "IHDR");
  }
  const Size size{BigEndian(head + 16), BigEndian(head + 20)};
  if (size.width == 0 || size.height == 0) {
    return ImageError(ImageFault::Damaged, "a PNG image of no pixels:", name, "IHDR");
  }
  return size;
}

// Every chunk's declared length against the file, before anything is decoded: a length that runs
// past the end would otherwise be allocated whole by the decoder before it finds the bytes missing.
wavefile::Result<void> CheckChunkLengths(ByteSource& source) {
  const std::uint64_t size = source.Size();
  std::uint64_t offset = sizeof kSignature;
  while (size - offset >= 8) {
    unsigned char head[8];
    const wavefile::Result<std::uint64_t> got = source.ReadAt(offset, head, sizeof head);
    if (!got) return got.error();
    if (got.value() < sizeof head) break;  // the file shrank; the decoder reports it
    const std::uint32_t length = BigEndian(head);
    const std::string type = ChunkType(head + 4);
    if (length > kMaxChunkLength) {
      return ImageError(
          ImageFault::ChunkTooLong,
          "a PNG image whose " + type + " chunk claims " + std::to_string(length) + " bytes:",
          source.Name(), type);
    }
    if (std::uint64_t{length} + 12 > size - offset) {
      return ImageError(ImageFault::ChunkPastEnd,
                        "a PNG image whose " + type + " chunk runs past the end of the file:",
                        source.Name(), type);
    }
    if (std::memcmp(head + 4, "IEND", 4) == 0) break;
    offset += std::uint64_t{length} + 12;
  }
  return {};
}

// What libpng's callbacks share with the reader. libpng leaves a failed step by longjmp, so what
// a callback must say is kept here, outside the frames it skips.
struct DecodeState {
  ByteSource* source = nullptr;
  std::uint64_t offset = 0;
  std::optional<FileError> readFailure;
  char message[128] = {};
};

void ReadBytes(png_structp png, png_bytep out, size_t count) {
  auto* state = static_cast<DecodeState*>(png_get_io_ptr(png));
  bool whole = false;
  {
    const wavefile::Result<std::uint64_t> got = state->source->ReadAt(state->offset, out, count);
    if (!got) {
      state->readFailure = got.error();
    } else {
      whole = got.value() == count;
      state->offset += got.value();
    }
  }
  if (state->readFailure) png_error(png, "the file cannot be read");
  if (!whole) png_error(png, "the file ends early");
}

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  auto* state = static_cast<DecodeState*>(png_get_error_ptr(png));
  std::strncpy(state->message, message, sizeof state->message - 1);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// The decoder's steps, which may longjmp out: nothing here owns what a destructor must free.
bool Decode(png_structp png, png_infop info, png_bytepp rows, png_size_t rowBytes) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  // Any colour type and depth as 8-bit RGBA, sRGB-encoded, alpha not premultiplied.
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_alpha_mode(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != rowBytes) png_error(png, "unexpected row size");
  png_read_image(png, rows);
  return true;
}

// libpng's simplified writer, freed on every way out.
struct PngImage {
  png_image image{};
  PngImage() { image.version = PNG_IMAGE_VERSION; }
  ~PngImage() { png_image_free(&image); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
};

// libpng's full reader, freed on every way out.
struct ReadStruct {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ReadStruct() = default;
  ~ReadStruct() { png_destroy_read_struct(&png, &info, nullptr); }
  ReadStruct(const ReadStruct&) = delete;
  ReadStruct& operator=(const ReadStruct&) = delete;
};

}  // namespace

wavefile::Result<gdi::RgbaImage> ReadPng(const std::string& path,
                                         const std::function<bool(int w, int h)>& sizeAccepted) {
  // Opened without blocking and refused unless it is a regular file: a FIFO would wait for a
  // writer for ever, a device would never end.
  wavefile::FileByteSource file;
  if (wavefile::Result<void> opened = file.Open(path); !opened) return opened.error();
  return ReadPng(file, sizeAccepted);
}

wavefile::Result<gdi::RgbaImage> ReadPng(ByteSource& source,
                                         const std::function<bool(int w, int h)>& sizeAccepted) {
  const wavefile::Result<Size> header = ReadHeader(source);
  if (!header) return header.error();
  const Size size = header.value();
  if (size.width > 0x7FFFFFFFu || size.height > 0x7FFFFFFFu ||
      !sizeAccepted(static_cast<int>(size.width), static_cast<int>(size.height))) {
    FileError error{Fault::WrongSize,
                    "an image of " + std::to_string(size.width) + " x " +
                        std::to_string(size.height) + " pixels:",
                    source.Name(), 0, 0};
    error.width = size.width;
    error.height = size.height;
    return error;
  }
  if (const wavefile::Result<void> lengths = CheckChunkLengths(source); !lengths) {
    return lengths.error();
  }

  DecodeState state;
  state.source = &source;
  ReadStruct read;
  read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
  if (read.png != nullptr) read.info = png_create_info_struct(read.png);
  if (read.info == nullptr) {
    return FileError{Fault::OutOfMemory, "not enough memory to read", source.Name(), ENOMEM, 0};
  }
  png_set_read_fn(read.png, &state, ReadBytes);
  png_set_user_limits(read.png, size.width, size.height);
  png_set_chunk_malloc_max(read.png, kChunkMemoryLimit);
  png_set_chunk_cache_max(read.png, 16);
  // Only the chunks that make the pixels are read; text, profiles, palettes of suggestions and
  // unknown chunks are skipped unread, so their sizes cost nothing.
  png_set_keep_unknown_chunks(read.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  static constexpr png_byte kUsed[] = {'g', 'A', 'M', 'A', '\0', 's', 'R', 'G', 'B', '\0'};
  png_set_keep_unknown_chunks(read.png, PNG_HANDLE_CHUNK_AS_DEFAULT, kUsed, 2);

  const auto width = static_cast<int>(size.width);
  const auto height = static_cast<int>(size.height);
  gdi::RgbaImage out(width, height);
  static_assert(sizeof(gdi::RgbaPixel) == 4);
  std::vector<png_bytep> rows(size.height);
  for (std::uint32_t y = 0; y < size.height; ++y) {
    rows[y] = reinterpret_cast<png_bytep>(&out.At(0, static_cast<int>(y)));
  }
  if (!Decode(read.png, read.info, rows.data(), png_size_t{size.width} * 4)) {
    if (state.readFailure) return *state.readFailure;
    return ImageError(ImageFault::Damaged,
                      std::string("a damaged PNG image (") + state.message + "):", source.Name());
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
