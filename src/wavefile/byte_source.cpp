/*
 * Reads a regular file by absolute offset through a POSIX descriptor. Open rejects anything that
 * is not a regular file and records its size; ReadAt then fills a buffer with pread in bounded
 * chunks. Close, which Open and the destructor also call, releases the descriptor and returns the
 * object to its unopened state.
 */
#include "wavefile/byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace wavefile {

FileByteSource::~FileByteSource() {
  Close();
}

Result<void> FileByteSource::Open(const std::string& path) {
  Close();
  // The path is stored first so that later read errors can name it.
  path_ = path;
  // Non-blocking so that opening a FIFO cannot wait for a writer; the type check follows.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return SystemError(Fault::CannotOpen, "cannot open", path);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // The error is built before close so that close cannot change the errno it reports.
    FileError error = SystemError(Fault::CannotOpen, "cannot open", path);
    ::close(fd);
    return error;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return NotRegularFile(KindOfMode(st.st_mode), path);
  }
  fd_ = fd;
  size_ = static_cast<std::uint64_t>(st.st_size);
  return {};
}

void FileByteSource::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
}

Result<std::uint64_t> FileByteSource::ReadAt(std::uint64_t offset, void* buffer,
                                             std::uint64_t count) {
  if (fd_ < 0) return FileError{Fault::ReadFailed, "cannot read unopened", path_, EBADF, 0};
  constexpr auto kMaxOffset = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
  // An offset that off_t cannot represent reads as 0 bytes, like a read at the end of the file.
  if (offset > kMaxOffset) return std::uint64_t{0};
  // One call moves at most about 2 GiB on Linux; loop until done or the end of the file.
  constexpr std::uint64_t kMaxChunk = std::uint64_t{1} << 30;
  auto* out = static_cast<unsigned char*>(buffer);
  std::uint64_t done = 0;
  while (done < count) {
    const auto want = static_cast<std::size_t>(std::min(count - done, kMaxChunk));
    const ssize_t got = ::pread(fd_, out + done, want, static_cast<off_t>(offset + done));
    if (got < 0) {
      // An interrupted read is retried without losing the bytes already counted.
      if (errno == EINTR) continue;
      return SystemError(Fault::ReadFailed, "cannot read", path_);
    }
    // A result of 0 marks the end of the file, and the short count is returned.
    if (got == 0) break;
    done += static_cast<std::uint64_t>(got);
  }
  return done;
}

}  // namespace wavefile
