#include "platform/os/flock_instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <utility>

#include "platform/os/runtime_path.h"

namespace os {
namespace {

constexpr int kOpenFlags = O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC;

// Takes an exclusive flock on `fd`, trying for a moment while someone else holds it.
bool LockBriefly(int fd) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    ::usleep(5000);
  }
  return false;
}

// Removes the file at `path` when another user owns it and this user owns its folder. Two
// starts that both found such a file must not remove the one the first of them made anew: the
// look and the removal happen under a lock on the folder.
bool RemoveForeignFile(const std::string& path) {
  const std::string folder = path.substr(0, path.rfind('/'));
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  struct stat st {};
  bool removed = false;
  if (::fstat(dir, &st) == 0 && st.st_uid == ::geteuid() && LockBriefly(dir)) {
    struct stat file {};
    if (::lstat(path.c_str(), &file) != 0) {
      removed = errno == ENOENT;  // someone else has removed it already
    } else if (file.st_uid != ::geteuid()) {
      removed = ::unlink(path.c_str()) == 0;
    } else {
      removed = true;  // the user's own again: made anew by another start
    }
  }
  ::close(dir);  // and the folder's lock with it
  return removed;
}

}  // namespace

FlockInstanceLock::FlockInstanceLock(const std::string& name) {
  RuntimePath runtime = PerUserRuntimePath(name, ".lock");
  path_ = std::move(runtime.path);
  problem_ = std::move(runtime.problem);
}

FlockInstanceLock::~FlockInstanceLock() {
  Release();
}

bool FlockInstanceLock::TryAcquire() {
  if (fd_ >= 0) return true;
  if (path_.empty()) return true;  // the folder was refused: RefusedFolder() says why
  // O_NOFOLLOW: nobody gets us to create or lock a file elsewhere through a symbolic link.
  // O_CLOEXEC: programs we start must not inherit the lock and outlive us holding it.
  int fd = ::open(path_.c_str(), kOpenFlags, 0600);
  // A run as root in this user's folder (after su without -) leaves a lock file the user cannot
  // open. The folder is the user's: the file is replaced rather than the guard given up.
  if (fd < 0 && (errno == EACCES || errno == EPERM) && RemoveForeignFile(path_)) {
    fd = ::open(path_.c_str(), kOpenFlags, 0600);
  }
  if (fd < 0) {
    std::cerr << "Sonoquill: cannot open the instance lock " << path_ << ": "
              << std::strerror(errno) << "; starting without the single-instance guard\n";
    return true;
  }
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) {
    fd_ = fd;
    return true;
  }
  const int err = errno;
  ::close(fd);
  if (err == EWOULDBLOCK) return false;
  std::cerr << "Sonoquill: cannot lock " << path_ << ": " << std::strerror(err)
            << "; starting without the single-instance guard\n";
  return true;
}

void FlockInstanceLock::Release() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing the only descriptor drops the lock; the file stays for the next run
  fd_ = -1;
}

}  // namespace os
