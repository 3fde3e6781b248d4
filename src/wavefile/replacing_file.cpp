#include "wavefile/replacing_file.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace wavefile {

namespace {

// The size of each write: small enough that the kernel's copy of it stays in the processor's
// cache. Here 1 GB in writes of 8 MiB took 2.5 s of system time, in writes of 256 KiB 0.95 s.
constexpr std::size_t kWritePiece = std::size_t{256} << 10;
constexpr std::size_t kBufferBytes = kWritePiece;
// After each step of this size the kernel is asked to start writing it out, so that the final
// sync has little left to wait for; and a large append tells its progress.
constexpr std::size_t kWritebackStep = std::size_t{8} << 20;

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// As many links as the system follows in one name before it gives up with ELOOP.
constexpr int kMaxLinks = 40;

// Whether the system's rule for links in shared folders forbids following the link at `name`
// (owned by `linkOwner`): in a sticky folder that everyone may write, only a link of the user's
// own or of the folder's owner is followed. Otherwise a link another user planted in /tmp would
// lead the save onto any file this user may write.
bool SharedFolderForbids(const std::string& name, uid_t linkOwner) {
  struct stat folder {};
  if (::stat(FolderOf(name).c_str(), &folder) != 0) return false;
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return shared && linkOwner != ::geteuid() && linkOwner != folder.st_uid;
}

struct Resolved {
  std::optional<std::string> name;
  std::string refusedLink;  // the link not followed, where that was the reason
};

// The name that a symbolic link at `path` leads to, followed as the system follows it: through
// chains, each link's text relative to the link's own folder. So the file a link names is replaced,
// or made where it does not exist yet, and the link stays. Where the chain does not end, errno
// says ELOOP and there is no name; where a link lies in a shared folder and may not be followed,
// EACCES.
Resolved ResolveTarget(const std::string& path) {
  std::string name = path;
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {name, {}};
    if (SharedFolderForbids(name, st.st_uid)) {
      errno = EACCES;
      return {std::nullopt, name};
    }
    std::vector<char> text(static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)) + PATH_MAX);
    const ssize_t n = ::readlink(name.c_str(), text.data(), text.size());
    if (n < 0) return {name, {}};  // gone meanwhile: the name itself is what there is
    const std::string target(text.data(), static_cast<std::size_t>(n));
    name = target.starts_with('/') ? target : FolderOf(name) + "/" + target;
  }
  errno = ELOOP;
  return {};
}

// A hidden name beside the target that nothing else uses.
std::string TemporaryName(const std::string& target) {
  static std::random_device entropy;
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, "%08x.tmp", static_cast<unsigned>(entropy()));
  return FolderOf(target) + "/." + BaseNameOf(target) + "." + suffix;
}

// Makes the names in `folder` durable.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// Copies all of `from` to the start of `to` (neither file's position moves); false, with errno,
// where that fails.
bool CopyContent(int from, int to) noexcept {
  loff_t in = 0;
  loff_t out = 0;
  for (;;) {
    const ssize_t n = ::copy_file_range(from, &in, to, &out, std::size_t{1} << 30, 0);
    if (n == 0) return true;
    if (n > 0) continue;
    if (errno == EINTR) continue;
    if (errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL) return false;
    break;  // a file system that cannot copy by itself
  }
  constexpr std::size_t kPiece = std::size_t{256} << 10;
  const std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kPiece]);
  if (!buffer) {
    errno = ENOMEM;
    return false;
  }
  for (;;) {
    const ssize_t n = ::pread(from, buffer.get(), kPiece, in);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::pwrite(to, buffer.get() + done, static_cast<std::size_t>(n - done), out);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        if (w == 0) errno = EIO;
        return false;
      }
      done += w;
      out += w;
    }
    in += n;
  }
}

// Copies every extended attribute of the file at `from` that this user can read onto the file
// open as `to`, POSIX ACLs (system.posix_acl_access) among them. One this user may not set
// (security.*, trusted.* for all but root) is left out: the save goes on without it.
void CopyAttributes(const std::string& from, int to) {
  ssize_t size = ::llistxattr(from.c_str(), nullptr, 0);
  if (size <= 0) return;
  std::vector<char> names(static_cast<std::size_t>(size));
  size = ::llistxattr(from.c_str(), names.data(), names.size());
  if (size <= 0) return;
  names.resize(static_cast<std::size_t>(size));
  std::vector<char> value;
  for (std::size_t at = 0; at < names.size();) {
    const char* name = names.data() + at;
    at += std::strlen(name) + 1;
    const ssize_t length = ::lgetxattr(from.c_str(), name, nullptr, 0);
    if (length < 0) continue;
    value.resize(static_cast<std::size_t>(length));
    const ssize_t got = ::lgetxattr(from.c_str(), name, value.data(), value.size());
    if (got < 0) continue;
    ::fsetxattr(to, name, value.data(), static_cast<std::size_t>(got), 0);
  }
}

}  // namespace

// Starts the writing out of what the file has been given, on a thread of its own: asked from the
// writing thread, the start of each step waited for the disk's queue, and the writes with it.
// Where no thread can be had, the writing thread asks itself.
class ReplacingFile::Writeback {
 public:
  explicit Writeback(int fd) : fd_(fd) {
    try {
      thread_ = std::jthread([this] { Run(); });
    } catch (const std::system_error&) {
      // Asked in Request instead.
    }
  }
  ~Writeback() {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
  }
  Writeback(const Writeback&) = delete;
  Writeback& operator=(const Writeback&) = delete;

  // The first `bytes` of the file are written: their writing out may start.
  void Request(std::uint64_t bytes) {
    if (!thread_.joinable()) {
      Start(started_, bytes);
      started_ = bytes;
      return;
    }
    {
      const std::lock_guard lock(mutex_);
      requested_ = bytes;
    }
    wake_.notify_one();
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || requested_ > started_; });
      if (stop_) return;
      const std::uint64_t from = started_;
      const std::uint64_t to = requested_;
      started_ = to;
      lock.unlock();
      Start(from, to);
      lock.lock();
    }
  }
  // Only a hint: errors show up at the final sync.
  void Start(std::uint64_t from, std::uint64_t to) const {
    ::sync_file_range(fd_, static_cast<off_t>(from), static_cast<off_t>(to - from),
                      SYNC_FILE_RANGE_WRITE);
  }

  int fd_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::uint64_t requested_ = 0;
  std::uint64_t started_ = 0;
  bool stop_ = false;
  std::jthread thread_;  // last: joined before the rest goes
};

ReplacingFile::ReplacingFile() = default;

ReplacingFile::~ReplacingFile() {
  Abandon();
}

void ReplacingFile::StopWriteback() noexcept {
  writeback_.reset();
}

void ReplacingFile::Fail(FileError error) {
  if (!failure_) failure_ = std::move(error);
  Abandon();
}

void ReplacingFile::Create(const std::string& path) {
  Abandon();
  failure_.reset();
  written_ = 0;
  hintedUpTo_ = 0;
  used_ = 0;
  direct_ = false;
  unnamed_ = false;
  notKept_ = {};
  if (path.empty()) {
    Fail({Fault::WriteFailed, "cannot create a file without a name", "", ENOENT, 0});
    return;
  }
  const Resolved target = ResolveTarget(path);
  if (!target.name) {
    if (errno == EACCES) {
      Fail(SystemError(Fault::SharedFolderLink, "cannot follow the link", target.refusedLink));
    } else {
      Fail(SystemError(Fault::WriteFailed, "cannot follow the link", path));
    }
    return;
  }
  target_ = *target.name;
  buffer_.resize(kBufferBytes);

  struct stat st {};
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    Fail({Fault::WriteFailed, "cannot write", path, EISDIR, 0});
    return;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    // Non-blocking open: a FIFO without a reader fails at once instead of waiting.
    fd_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
      Fail(SystemError(Fault::WriteFailed, "cannot open", path));
      return;
    }
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    direct_ = true;
    return;
  }
  if (exists && st.st_nlink > 1) {
    OpenInPlace(path);
    return;
  }

  const std::string folder = FolderOf(target_);
  if (!OpenUnnamed(folder) && !OpenNamedTemporary(folder, path)) return;
  if (exists) KeepWhatTheFileHad(st.st_uid, st.st_gid, st.st_mode & 07777);
}

void ReplacingFile::KeepWhatTheFileHad(uid_t owner, gid_t group, mode_t mode) {
  struct stat made {};
  if (::fstat(fd_, &made) == 0 && (made.st_uid != owner || made.st_gid != group) &&
      ::fchown(fd_, owner, group) != 0) {
    // Only root may give a file away; others may give it a group they belong to.
    notKept_.owner = made.st_uid != owner;
    notKept_.group = made.st_gid != group && ::fchown(fd_, static_cast<uid_t>(-1), group) != 0;
  }
  // Before the mode: a user.* attribute needs a file this user may write.
  CopyAttributes(target_, fd_);
  ::fchmod(fd_, mode);
}

void ReplacingFile::OpenInPlace(const std::string& shownPath) {
  fd_ = ::open(target_.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd_ < 0) {
    Fail(SystemError(Fault::WriteFailed, "cannot open", shownPath));
    return;
  }
  inPlace_ = true;
  for (int attempt = 0; attempt < 100 && copyFd_ < 0; ++attempt) {
    std::string candidate = TemporaryName(target_);
    copyFd_ = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (copyFd_ >= 0) {
      temp_ = std::move(candidate);
    } else if (errno != EEXIST) {
      break;
    }
  }
  if (copyFd_ < 0) {
    Fail(SystemError(Fault::WriteFailed, "cannot make a copy of", target_));
    return;
  }
  if (!CopyContent(fd_, copyFd_) || ::fsync(copyFd_) != 0) {
    Fail(SystemError(Fault::WriteFailed, "cannot copy the old content of", target_));
    return;
  }
  // The copy's name must outlive a crash that comes while the file is half written.
  SyncFolder(FolderOf(target_));
}

bool ReplacingFile::OpenUnnamed(const std::string& folder) {
  fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  unnamed_ = fd_ >= 0;
  return unnamed_;
}

bool ReplacingFile::OpenNamedTemporary(const std::string& folder, const std::string& shownPath) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = TemporaryName(target_);
    fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      temp_ = std::move(candidate);
      return true;
    }
    if (errno != EEXIST) break;
  }
  Fail(SystemError(Fault::WriteFailed, "cannot create a file in " + folder + " for", shownPath));
  return false;
}

void ReplacingFile::Reserve(std::uint64_t bytes) {
  if (failure_ || fd_ < 0 || direct_ || bytes == 0) return;
  struct statfs fs {};
  // A file rewritten in place claims its room everywhere: its old content is at stake.
  if (!inPlace_ && ::fstatfs(fd_, &fs) == 0 && fs.f_type == TMPFS_MAGIC) {
    // A claim in memory allocates and clears each page, and the writes then copy over it: a save
    // of 1 GB to tmpfs took about twice as long as its writes alone. A tmpfs without a size limit
    // shows no blocks at all.
    const auto room =
        static_cast<std::uint64_t>(fs.f_bavail) * static_cast<std::uint64_t>(fs.f_bsize);
    if (fs.f_blocks != 0 && room < bytes) {
      errno = ENOSPC;
      Fail(SystemError(Fault::WriteFailed, "cannot write", target_));
    }
    return;
  }
  if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes)) == 0) return;
  if (errno == ENOSPC || errno == EFBIG || errno == EDQUOT) {
    Fail(SystemError(Fault::WriteFailed, "cannot write", target_));
  }
}

void ReplacingFile::WriteAll(const unsigned char* bytes, std::size_t count) {
  if (inPlace_ && count > 0) touched_ = true;
  while (count > 0) {
    const ssize_t n = ::write(fd_, bytes, std::min(count, kWritePiece));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      Fail(SystemError(Fault::WriteFailed, "cannot write", target_));
      return;
    }
    bytes += n;
    count -= static_cast<std::size_t>(n);
    written_ += static_cast<std::uint64_t>(n);
  }
  if (!direct_ && written_ - hintedUpTo_ >= kWritebackStep) {
    if (!writeback_) writeback_ = std::make_unique<Writeback>(fd_);
    writeback_->Request(written_);
    hintedUpTo_ = written_;
  }
}

void ReplacingFile::Flush() {
  if (failure_) return;
  if (fd_ < 0) {
    Fail({Fault::WriteFailed, "cannot write: no file is open", "", EBADF, 0});
    return;
  }
  const std::size_t n = used_;
  used_ = 0;
  WriteAll(buffer_.data(), n);
}

void ReplacingFile::Append(const void* bytes, std::size_t count, const Progress& progress) {
  if (failure_ || count == 0) return;
  const auto* p = static_cast<const unsigned char*>(bytes);
  if (used_ + count <= buffer_.size()) {
    std::memcpy(buffer_.data() + used_, p, count);
    used_ += count;
    return;
  }
  Flush();
  if (count < buffer_.size()) {
    if (failure_) return;
    std::memcpy(buffer_.data(), p, count);
    used_ = count;
    return;
  }
  const std::size_t total = count;
  while (count > 0 && !failure_) {
    const std::size_t piece = std::min(count, kWritebackStep);
    WriteAll(p, piece);
    p += piece;
    count -= piece;
    if (progress) progress(total - count, total);
  }
}

void ReplacingFile::PutInPlace() {
  if (unnamed_) {
    // A file without a name gets one only now, beside the target, and is renamed over it.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    for (int attempt = 0; attempt < 100 && temp_.empty(); ++attempt) {
      std::string candidate = TemporaryName(target_);
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        temp_ = std::move(candidate);
      } else if (errno != EEXIST) {
        Fail(SystemError(Fault::WriteFailed, "cannot name the new file for", target_));
        return;
      }
    }
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    Fail(SystemError(Fault::WriteFailed, "cannot close", target_));
    return;
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    Fail(SystemError(Fault::WriteFailed, "cannot replace", target_));
    return;
  }
  temp_.clear();
  // Makes the new name itself durable; the file is in place whatever this says.
  SyncFolder(FolderOf(target_));
}

void ReplacingFile::FinishInPlace() {
  if (::ftruncate(fd_, static_cast<off_t>(written_)) != 0) {
    Fail(SystemError(Fault::WriteFailed, "cannot cut", target_));
    return;
  }
  if (::fsync(fd_) != 0) {
    Fail(SystemError(Fault::WriteFailed, "cannot sync", target_));
    return;
  }
  // The new content is on the disk: the copy has served.
  ::close(fd_);
  fd_ = -1;
  ::close(copyFd_);
  copyFd_ = -1;
  ::unlink(temp_.c_str());
  temp_.clear();
  inPlace_ = false;
  touched_ = false;
  SyncFolder(FolderOf(target_));
}

bool ReplacingFile::PutBackOldContent() noexcept {
  struct stat copy {};
  return fd_ >= 0 && copyFd_ >= 0 && ::fstat(copyFd_, &copy) == 0 && CopyContent(copyFd_, fd_) &&
         ::ftruncate(fd_, copy.st_size) == 0 && ::fsync(fd_) == 0;
}

Result<void> ReplacingFile::Finish(std::uint64_t expectedBytes) {
  Flush();
  StopWriteback();
  if (!failure_ && written_ != expectedBytes) {
    Fail({Fault::WriteFailed,
          "the new file would hold " + std::to_string(written_) + " bytes, not " +
              std::to_string(expectedBytes) + ":",
          target_, 0, 0});
  }
  if (!failure_ && inPlace_) FinishInPlace();
  if (!failure_ && !direct_ && fd_ >= 0 && ::fsync(fd_) != 0) {
    Fail(SystemError(Fault::WriteFailed, "cannot sync", target_));
  }
  if (!failure_ && fd_ >= 0) {
    if (direct_) {
      const int fd = fd_;
      fd_ = -1;
      if (::close(fd) != 0) Fail(SystemError(Fault::WriteFailed, "cannot close", target_));
    } else {
      PutInPlace();
    }
  }
  buffer_ = {};
  if (failure_) {
    FileError error = std::move(*failure_);
    failure_.reset();
    return error;
  }
  return {};
}

void ReplacingFile::Abandon() noexcept {
  StopWriteback();
  bool keepCopy = false;
  if (inPlace_ && touched_) {
    keepCopy = !PutBackOldContent();
    // Said beside the file's name, before the system's words for the failure.
    if (failure_) {
      failure_->path += keepCopy
                            ? " (its old content could not be put back: it is in " + temp_ + ")"
                            : " (its old content is back)";
    }
  }
  inPlace_ = false;
  touched_ = false;
  if (copyFd_ >= 0) ::close(copyFd_);
  copyFd_ = -1;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty() && !keepCopy) ::unlink(temp_.c_str());
  temp_.clear();
  // Later appends find no buffer and do nothing.
  buffer_ = {};
  used_ = 0;
}

}  // namespace wavefile
