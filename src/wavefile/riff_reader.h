// Walking the chunks of a RIFF file: find the outer "RIFF" chunk, find a sub-chunk by its
// identifier, step out of a chunk to its padded end, read the bytes of a chunk.
#pragma once

#include <cstdint>

#include "wavefile/byte_source.h"
#include "wavefile/file_result.h"

namespace wavefile {

using FourCC = std::uint32_t;

// The identifier of a four-character code as it is stored: the first character in the low byte.
// Shorter texts are padded with blanks ("fmt" gives "fmt ").
constexpr FourCC MakeFourCC(const char* text) {
  FourCC code = 0;
  bool ended = false;
  for (int i = 0; i < 4; ++i) {
    if (text[i] == '\0') ended = true;
    const auto c = static_cast<unsigned char>(ended ? ' ' : text[i]);
    code |= static_cast<FourCC>(c) << (8 * i);
  }
  return code;
}

// The walk's result codes, which the Open command shows for a failed walk.
constexpr std::uint32_t kRiffChunkNotFound = 1;
constexpr std::uint32_t kRiffReadFailed = 2;

struct RiffChunk {
  FourCC ckid = 0;
  std::uint32_t cksize = 0;  // data bytes, not counting the 8 header bytes or a pad byte
  FourCC fccType = 0;        // the form type, for a "RIFF" chunk
  std::uint64_t dataOffset = 0;
  // Where the chunk and its pad byte end.
  std::uint64_t PaddedEnd() const { return dataOffset + cksize + (cksize & 1u); }
  std::uint64_t DataEnd() const { return dataOffset + cksize; }
};

class RiffReader {
 public:
  explicit RiffReader(ByteSource& source) : source_(source) {}

  // From the start of the file, the first chunk whose identifier is "RIFF", skipping any other by
  // its size padded to even; leaves the position after the form type.
  Result<RiffChunk> FindRiff();
  // From the current position onward and within `parent`, the first chunk with identifier `id`;
  // leaves the position at the start of its data.
  Result<RiffChunk> FindChunk(FourCC id, const RiffChunk& parent);
  // Moves to the padded end of `chunk`.
  void Ascend(const RiffChunk& chunk) { position_ = chunk.PaddedEnd(); }
  // Reads up to `count` bytes at the position and moves past them.
  Result<std::uint64_t> Read(void* buffer, std::uint64_t count);

  std::uint64_t Position() const { return position_; }
  // Bytes that lie between the position and the end of the file.
  std::uint64_t Remaining() const;

 private:
  struct Header {
    FourCC id = 0;
    std::uint32_t size = 0;
  };
  // The 8-byte chunk header at `at`; a file that ends first has no chunk there.
  Result<Header> ReadHeader(std::uint64_t at);
  FileError NotFound() const;

  ByteSource& source_;
  std::uint64_t position_ = 0;
};

}  // namespace wavefile
