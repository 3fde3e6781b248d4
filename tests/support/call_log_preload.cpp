// Loaded with LD_PRELOAD into a program under test: writes one line to the file that
// SONOQUILL_CALL_LOG names for each call that makes a save durable, in the order they happen, so
// a test can check that the file which takes the target's name is the one that was synced before:
//   fsync FILE PATH            (PATH as /proc/self/fd shows it; "(deleted)" for a file without a
//   name) linkat FILE FROM TO rename FILE FROM TO
// FILE is the device and inode ("2049:1234") of the file synced, linked or renamed, or "-" where
// there is none.
//
// It can also make the system refuse what a test needs refused:
//   SONOQUILL_REFUSE_TMPFILE=1   an open with O_TMPFILE fails with EOPNOTSUPP, as on a file system
//                                that cannot make a file without a name (logged as "open-tmpfile")
//   SONOQUILL_FAIL_FSYNC=1       every fsync of a regular file fails with EIO, after it is logged
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && std::strcmp(value, "1") == 0;
}

void Log(const std::string& line) {
  static const char* path = std::getenv("SONOQUILL_CALL_LOG");
  if (path == nullptr) return;
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

std::string PathOf(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  const ssize_t n = ::readlink(link, target, sizeof target - 1);
  return n < 0 ? "?" : std::string(target, static_cast<std::size_t>(n));
}

std::string FileId(const struct stat& st) {
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

// The file a path names; a symbolic link is followed where `follow` says so.
std::string FileAt(const char* path, bool follow) {
  struct stat st {};
  const int saved = errno;
  const int r = follow ? ::stat(path, &st) : ::lstat(path, &st);
  errno = saved;
  return r == 0 ? FileId(st) : "-";
}

bool WantsTmpfile(int flags) {
  return (flags & O_TMPFILE) == O_TMPFILE;
}

template <typename Open>
int OpenLogged(Open real, const char* path, int flags, mode_t mode) {
  if (WantsTmpfile(flags) && IsSet("SONOQUILL_REFUSE_TMPFILE")) {
    Log(std::string("open-tmpfile ") + path + " refused");
    errno = EOPNOTSUPP;
    return -1;
  }
  return real(path, flags, mode);
}

}  // namespace

extern "C" {

int fsync(int fd) {
  static const auto real = Next<int (*)(int)>("fsync");
  struct stat st {};
  const bool known = ::fstat(fd, &st) == 0;
  Log("fsync " + (known ? FileId(st) : std::string("-")) + " " + PathOf(fd));
  if (known && S_ISREG(st.st_mode) && IsSet("SONOQUILL_FAIL_FSYNC")) {
    errno = EIO;
    return -1;
  }
  return real(fd);
}

int rename(const char* from, const char* to) {
  static const auto real = Next<int (*)(const char*, const char*)>("rename");
  Log("rename " + FileAt(from, false) + " " + from + " " + to);
  return real(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
  static const auto real = Next<int (*)(int, const char*, int, const char*, int)>("linkat");
  const bool follow = (flags & AT_SYMLINK_FOLLOW) != 0;
  Log("linkat " + (fromDir == AT_FDCWD ? FileAt(from, follow) : std::string("-")) + " " + from +
      " " + to);
  return real(fromDir, from, toDir, to, flags);
}

// O_TMPFILE carries a mode, as O_CREAT does.
int open(const char* path, int flags, ...) {
  static const auto real = Next<int (*)(const char*, int, ...)>("open");
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || WantsTmpfile(flags)) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  return OpenLogged(real, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  static const auto real = Next<int (*)(const char*, int, ...)>("open64");
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || WantsTmpfile(flags)) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  return OpenLogged(real, path, flags, mode);
}

}  // extern "C"
