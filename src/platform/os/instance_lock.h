// The single-instance guard: held from start-up to the end of the run.
#pragma once

#include <optional>

#include "platform/os/runtime_path.h"

namespace os {

class InstanceLock {
 public:
  virtual ~InstanceLock() = default;
  // False when another instance holds the lock.
  virtual bool TryAcquire() = 0;
  virtual void Release() = 0;
  // Set when the program runs without the guard because the per-user folder for the lock was
  // refused; the program says so.
  virtual std::optional<RuntimeFolderProblem> RefusedFolder() const { return std::nullopt; }
};

}  // namespace os
