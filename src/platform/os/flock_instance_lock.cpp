#include "platform/os/flock_instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <utility>

#include "platform/os/runtime_path.h"

namespace os {
namespace {

constexpr int kOpenFlags = O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC;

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
  if (path_.empty()) {
    std::cerr << problem_ << "二重起動を防がずに起動します。\n";
    return true;
  }
  // O_NOFOLLOW: nobody gets us to create or lock a file elsewhere through a symbolic link.
  // O_CLOEXEC: programs we start must not inherit the lock and outlive us holding it.
  const int fd = ::open(path_.c_str(), kOpenFlags, 0600);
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
