// WAV bytes held in memory, read as a file would be: for tests and the fuzz target.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "wavefile/byte_source.h"

// Stores only the pointer, so the caller's bytes must outlive the source.
class MemoryByteSource : public wavefile::ByteSource {
 public:
  MemoryByteSource(const void* data, std::size_t size)
      : data_(static_cast<const unsigned char*>(data)), size_(size) {}
  const std::string& Name() const override { return name_; }
  std::uint64_t Size() const override { return size_; }
  wavefile::Result<std::uint64_t> ReadAt(std::uint64_t offset, void* buffer,
                                         std::uint64_t count) override {
    // A read at or past the end returns zero bytes, not an error.
    if (offset >= size_) return std::uint64_t{0};
    // Reads near the end are cut short: with size 10, offset 8 and count 5, two bytes are
    // returned.
    const std::uint64_t n = std::min<std::uint64_t>(count, size_ - offset);
    // No copy is made for a zero count.
    if (n != 0) std::memcpy(buffer, data_ + offset, static_cast<std::size_t>(n));
    return n;
  }

 private:
  const unsigned char* data_;
  std::size_t size_;
  std::string name_ = "(memory)";
};
