// How the file layers (WAV files, picture files) say that something failed: one result type that
// carries the reason (which step failed, on which file, and the system's own words) up to the
// command that shows it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace wavefile {

// What kind of failure it is; the Open command picks its texts by it.
enum class Fault {
  CannotOpen,           // not a regular file that can be read
  ChunkNotFound,        // the chunk walk failed; FileError::chunkResult says how
  ReadFailed,           // the system refused a read
  NotSixteenBit,        // bits per sample other than 16
  RateTooHigh,          // more than kMaxWaveRate samples per second
  RateZero,             // 0 samples per second
  UnsupportedChannels,  // neither mono nor stereo
  OutOfMemory,          // the data chunk cannot be held in memory
  TooLarge,             // more than a WAV header can count
  WriteFailed,          // creating, writing, syncing or replacing the output failed
  SharedFolderLink,     // another user's link in a shared folder, which is not followed
  NotPng,               // not a PNG image, or one that cannot be decoded
  WrongSize,            // an image of a size that no picture has
};

// What a path names. Only a regular file is read: anything else would block (a FIFO), never end
// (a device) or cannot be read at all (a folder), and the refusal says which it is.
enum class FileKind { Regular, Directory, NamedPipe, Device, Socket, Other };

// What `mode` (as fstat gives it) makes of a path.
FileKind KindOfMode(unsigned mode);

// Why the bytes of an image file are no image (with Fault::NotPng).
enum class ImageFault {
  None,
  Empty,         // the file holds no byte
  NoSignature,   // it does not start as a PNG file does
  ChunkPastEnd,  // a chunk says it is longer than the rest of the file
  ChunkTooLong,  // a chunk says it is longer than a reader may hold
  Damaged,       // the decoder found the data broken (a checksum, a value, the compressed rows)
};

struct FileError {
  Fault fault = Fault::CannotOpen;
  std::string action;  // the step, as in "cannot replace"
  std::string path;
  int systemError = 0;  // errno when the system refused; 0 otherwise
  // The chunk walk's result code (non-zero) for ChunkNotFound and for reads during the walk.
  std::uint32_t chunkResult = 0;
  // For CannotOpen: what the path names when it is not a regular file.
  FileKind kind = FileKind::Regular;
  // For NotPng: which check failed, and the type of the chunk at fault where there is one.
  // For ChunkNotFound: the identifier of the chunk the walk missed ("RIFF", "fmt ", "data").
  ImageFault image = ImageFault::None;
  std::string chunk{};
  // For WrongSize: the image's size in pixels.
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  // "cannot replace /home/a/song.wav: No space left on device"
  // "cannot open /tmp/in.png: a named pipe, not a regular file"
  std::string Text() const;
};

// Refuses a path that names `kind`, not a regular file.
FileError NotRegularFile(FileKind kind, std::string path);

// The error of the system call that just failed (errno).
FileError SystemError(Fault fault, std::string action, std::string path);

// A value, or the reason there is none.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(FileError error) : state_(std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  const FileError& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, FileError> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(FileError error) : error_(std::move(error)) {}

  bool ok() const { return !error_; }
  explicit operator bool() const { return ok(); }
  const FileError& error() const { return *error_; }

 private:
  std::optional<FileError> error_;
};

// Told how far a long read or write has got: `done` of `total` bytes.
using Progress = std::function<void(std::uint64_t done, std::uint64_t total)>;

}  // namespace wavefile
