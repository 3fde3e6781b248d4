// PNG files as RGBA rasters, through libpng. Reading checks the size before it decodes, so a huge
// image is refused without being held, and holds little more than the image whatever the file's
// chunks claim; writing replaces the target safely, as a WAV save does.
#pragma once

#include <functional>
#include <string>

#include "platform/gdi/rgba_image.h"
#include "wavefile/byte_source.h"
#include "wavefile/file_result.h"

namespace picturefile {

// The image at `path` (UTF-8), any PNG colour type converted to 8-bit RGBA. Fails with CannotOpen
// (the system's reason, or what the path names when it is not a regular file), ReadFailed, NotPng
// (FileError::image says why), or WrongSize when `sizeAccepted` refuses it.
wavefile::Result<gdi::RgbaImage> ReadPng(const std::string& path,
                                         const std::function<bool(int w, int h)>& sizeAccepted);
// The same from bytes that are already open.
wavefile::Result<gdi::RgbaImage> ReadPng(wavefile::ByteSource& source,
                                         const std::function<bool(int w, int h)>& sizeAccepted);

// Writes `image` as an RGBA PNG file.
wavefile::Result<void> WritePng(const std::string& path, const gdi::RgbaImage& image);

}  // namespace picturefile
