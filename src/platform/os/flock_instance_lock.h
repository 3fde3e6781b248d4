// The single-instance guard on Linux: an exclusive, non-blocking flock on a per-user lock file.
// The kernel drops the lock when the process ends, so a crashed run never blocks the next one.
#pragma once

#include <string>

#include "platform/os/instance_lock.h"

namespace os {

class FlockInstanceLock : public InstanceLock {
 public:
  // The lock file is "<name>.lock" in the per-user runtime folder (see runtime_path.h).
  explicit FlockInstanceLock(const std::string& name = "Sonoquill");
  ~FlockInstanceLock() override;
  FlockInstanceLock(const FlockInstanceLock&) = delete;
  FlockInstanceLock& operator=(const FlockInstanceLock&) = delete;

  // A lock file that cannot be opened at all, or a runtime folder refused as not the user's own,
  // does not stop the program: it starts without the guard (and says so), since refusing would
  // claim another instance that does not exist. A lock file of another user's that the user
  // cannot open (a run as root left it) is replaced first.
  bool TryAcquire() override;
  void Release() override;
  std::optional<RuntimeFolderProblem> RefusedFolder() const override { return problem_; }

  // Empty when the runtime folder is refused.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::optional<RuntimeFolderProblem> problem_;
  int fd_ = -1;
};

}  // namespace os
