/*
 * Walks RIFF chunk headers through a ByteSource, keeping one read position that FindRiff,
 * FindChunk, Ascend and Read all move. FindRiff yields the parent chunk and leaves the position
 * after its form type. FindChunk searches from there; Ascend steps past a chunk, so the next
 * FindChunk continues after it. A short read means no chunk; a failed read keeps the source's
 * error.
 */
#include "wavefile/riff_reader.h"

#include <array>

namespace wavefile {

namespace {
constexpr FourCC kRiffId = MakeFourCC("RIFF");
constexpr std::uint64_t kHeaderBytes = 8;

std::uint32_t LittleEndian32(const unsigned char* p) {
  // Low byte first: the bytes 01 00 00 00 give 1.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// A read that failed during the walk fails the walk with the read's reason.
FileError WalkFailure(FileError error) {
  // The fault and the system's reason stay as the read gave them; only the walk's result code is
  // set.
  error.chunkResult = kRiffReadFailed;
  return error;
}
}  // namespace

FileError RiffReader::NotFound() const {
  return {Fault::ChunkNotFound, "no WAVE chunk where one belongs in", source_.Name(), 0,
          kRiffChunkNotFound};
}

Result<RiffReader::Header> RiffReader::ReadHeader(std::uint64_t at) {
  std::array<unsigned char, kHeaderBytes> bytes{};
  Result<std::uint64_t> got = source_.ReadAt(at, bytes.data(), bytes.size());
  if (!got) return WalkFailure(got.error());
  // A file that ends before 8 whole bytes has no chunk here, so this is not a read failure.
  if (got.value() < kHeaderBytes) return NotFound();
  return Header{LittleEndian32(bytes.data()), LittleEndian32(bytes.data() + 4)};
}

Result<RiffChunk> RiffReader::FindRiff() {
  // Every step moves on by at least 8 bytes, so the walk ends at the end of the file.
  std::uint64_t at = 0;
  for (;;) {
    Result<Header> header = ReadHeader(at);
    if (!header) return header.error();
    const auto [id, size] = header.value();
    if (id == kRiffId) {
      std::array<unsigned char, 4> form{};
      Result<std::uint64_t> got = source_.ReadAt(at + kHeaderBytes, form.data(), form.size());
      if (!got) return WalkFailure(got.error());
      if (got.value() < form.size()) return NotFound();
      RiffChunk chunk{id, size, LittleEndian32(form.data()), at + kHeaderBytes};
      position_ = chunk.dataOffset + 4;
      return chunk;
    }
    // Odd sizes take their pad byte: a chunk of size 5 at 12 puts the next header at 12 + 8 + 5 +
    // 1 = 26.
    at += kHeaderBytes + size + (size & 1u);
  }
}

Result<RiffChunk> RiffReader::FindChunk(FourCC id, const RiffChunk& parent) {
  const std::uint64_t end = parent.DataEnd();
  std::uint64_t at = position_;
  // Only a header that fits whole before the parent's data end is read; a size that jumps past the
  // end ends the search with no chunk.
  while (at + kHeaderBytes <= end) {
    Result<Header> header = ReadHeader(at);
    if (!header) return header.error();
    if (header.value().id == id) {
      RiffChunk chunk{id, header.value().size, 0, at + kHeaderBytes};
      position_ = chunk.dataOffset;
      return chunk;
    }
    at += kHeaderBytes + header.value().size + (header.value().size & 1u);
  }
  return NotFound();
}

Result<std::uint64_t> RiffReader::Read(void* buffer, std::uint64_t count) {
  Result<std::uint64_t> got = source_.ReadAt(position_, buffer, count);
  if (got) position_ += got.value();
  return got;
}

std::uint64_t RiffReader::Remaining() const {
  const std::uint64_t size = source_.Size();
  // A position past the end, as after Ascend over a chunk that claims more than the file holds,
  // gives 0 rather than wrapping.
  return position_ < size ? size - position_ : 0;
}

}  // namespace wavefile
