// Where the RIFF reader takes its bytes from. Reads are positional, so a reader can jump between
// chunks without a shared file offset.
#pragma once

#include <cstdint>
#include <string>

#include "wavefile/file_result.h"

namespace wavefile {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The name failures are reported under.
  virtual const std::string& Name() const = 0;
  // Total length in bytes.
  virtual std::uint64_t Size() const = 0;
  // Copies up to `count` bytes from `offset`; the number copied, fewer only at the end.
  virtual Result<std::uint64_t> ReadAt(std::uint64_t offset, void* buffer, std::uint64_t count) = 0;
};

// A regular file opened for reading. Anything else (a folder, a FIFO, a device) is refused at
// open, so a read never blocks and never runs forever.
class FileByteSource : public ByteSource {
 public:
  FileByteSource() = default;
  ~FileByteSource() override;
  FileByteSource(const FileByteSource&) = delete;
  FileByteSource& operator=(const FileByteSource&) = delete;

  // `path` is UTF-8, passed to the system unchanged.
  Result<void> Open(const std::string& path);
  void Close();

  const std::string& Name() const override { return path_; }
  std::uint64_t Size() const override { return size_; }
  Result<std::uint64_t> ReadAt(std::uint64_t offset, void* buffer, std::uint64_t count) override;

 private:
  int fd_ = -1;
  std::string path_;
  std::uint64_t size_ = 0;
};

}  // namespace wavefile
