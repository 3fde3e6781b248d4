// An output file that appears under its name only when it is complete. The bytes go to a file
// without a name in the target's folder, which is synced, named and renamed over the target at
// the end; a failure at any point, or the program's death, leaves the target as it was and no
// stray file. (Where the file system cannot make a file without a name, a hidden temporary file
// beside the target stands in, and a failure removes it.) The new file takes what the old one had:
// its mode, its owner and group where this user may give them, and every extended attribute
// (ACLs among them) this user can read and set.
//
// A file with more than one name cannot be replaced without splitting its names, so it is
// rewritten in place: its old content is first copied to a hidden file beside it and synced, room
// for the new content is claimed, and only then is the file written and synced, and the copy
// removed. A failure at any point puts the old content back from the copy. (Should the program
// die part way, the copy stays beside the file.)
//
// The first failure is kept: later appends do nothing, and Finish returns it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "wavefile/file_result.h"

namespace wavefile {

// What of the replaced file's owner and group the new file could not keep.
struct NotKept {
  bool owner = false;
  bool group = false;
};

class ReplacingFile {
 public:
  ReplacingFile();
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Starts a file that will replace `path` (UTF-8). A symbolic link is followed as the system
  // follows it (through chains, each relative to its own folder), so the file it names is
  // replaced, or made where it does not exist yet, and the link stays; a link that leads into a
  // missing folder or round in a loop fails. As the system does for ordinary programs, a link in
  // a sticky folder that everyone may write (/tmp) is not followed when another user than this
  // one or the folder's owner made it: the file fails with EACCES and Fault::SharedFolderLink.
  // A target that exists and is not a regular file (a device, a FIFO) is written directly:
  // there is nothing there to keep.
  void Create(const std::string& path);
  // What the new file could not keep of the old one's owner and group, known after Create.
  NotKept notKept() const { return notKept_; }
  // Claims room for `bytes` on the disk before they are written, so that a disk without the room
  // fails the file at once rather than after most of it is written. Where the file system cannot
  // claim room, the writes find out as before. On tmpfs the free room is checked instead: there a
  // claim would clear every page of the room before the writes copy over it. A file rewritten in
  // place claims its room everywhere: its old content is at stake.
  void Reserve(std::uint64_t bytes);
  // Buffered; a large append goes to the file in pieces, telling `progress` after each.
  void Append(const void* bytes, std::size_t count, const Progress& progress = {});
  // Appends two bytes; the common case of the sample writer.
  void AppendPair(unsigned char lo, unsigned char hi) {
    if (used_ + 2 > buffer_.size()) {
      const unsigned char pair[2] = {lo, hi};
      Append(pair, 2);
      return;
    }
    buffer_[used_] = lo;
    buffer_[used_ + 1] = hi;
    used_ += 2;
  }
  // Writes what is buffered, syncs, and puts the file in place; or the first failure, after
  // which the target is as it was. A file that holds other than `expectedBytes` fails (a WAV
  // header would lie about it).
  Result<void> Finish(std::uint64_t expectedBytes);
  // Drops an unfinished file.
  void Abandon() noexcept;
  // Ends the file with this failure (the first one is kept): the target stays as it was, and
  // Finish returns it.
  void Fail(FileError error);

 private:
  class Writeback;
  void StopWriteback() noexcept;
  void Flush();
  void WriteAll(const unsigned char* bytes, std::size_t count);
  // Opens the output without a name, or beside the target under a hidden temporary name.
  bool OpenUnnamed(const std::string& folder);
  bool OpenNamedTemporary(const std::string& folder, const std::string& shownPath);
  // Gives the new file the old one's owner, group, extended attributes and mode.
  void KeepWhatTheFileHad(uid_t owner, gid_t group, mode_t mode);
  // The finished file under the target's name.
  void PutInPlace();
  // A file with several names: opened for rewriting, its old content copied aside and synced.
  void OpenInPlace(const std::string& shownPath);
  void FinishInPlace();
  // Puts the old content back from the copy; false where that failed.
  bool PutBackOldContent() noexcept;

  int fd_ = -1;
  bool direct_ = false;  // writing straight into a device or FIFO
  bool unnamed_ = false;
  bool inPlace_ = false;  // rewriting a file with several names
  bool touched_ = false;  // a byte of that file may have changed
  std::string target_;
  std::string temp_;  // the hidden name of the file while it is written or linked
  int copyFd_ = -1;   // in place: the copy of the old content, under the hidden name temp_
  NotKept notKept_;
  std::optional<FileError> failure_;
  std::vector<unsigned char> buffer_;
  std::size_t used_ = 0;
  std::uint64_t written_ = 0;
  std::uint64_t hintedUpTo_ = 0;
  std::unique_ptr<Writeback> writeback_;  // started with the first large step
};

}  // namespace wavefile
