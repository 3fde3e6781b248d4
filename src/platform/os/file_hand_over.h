// "Open with" while the program runs: the other half of the single-instance guard. A second
// start that names a file gives the file to the program that holds the instance lock, which
// opens it.
#pragma once

#include <string>

namespace os {

class FileHandOver {
 public:
  virtual ~FileHandOver() = default;
  // The running program, once it holds the instance lock: starts taking files. False when it
  // cannot; it says why on stderr, and the program runs on without.
  virtual bool Listen() = 0;
  virtual void StopListening() = 0;
  // A second start: gives `file`, absolute or relative to this process's folder, to the running
  // program. True once that program has taken it; false when it could not be reached in time.
  virtual bool Send(const std::string& file) = 0;
};

}  // namespace os
