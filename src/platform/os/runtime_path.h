// Where the program keeps the files that exist only while it runs: the instance lock and the
// socket through which a second start reaches the running program.
#pragma once

#include <optional>
#include <string>

namespace os {

// Why the private folder in the temporary directory is not used.
struct RuntimeFolderProblem {
  enum class Kind { CannotMake, SymbolicLink, NotAFolder, Replaced, NotOwner, WrongMode, System };
  Kind kind = Kind::System;
  std::string folder;
  int error = 0;       // errno, for CannotMake and System
  unsigned owner = 0;  // the folder's owner, for NotOwner
  unsigned mode = 0;   // its permission bits, for WrongMode
};

struct RuntimePath {
  // Empty when the folder is refused.
  std::string path;
  // Set when the folder is refused.
  std::optional<RuntimeFolderProblem> problem;
};

// "<name><extension>" in $XDG_RUNTIME_DIR (the session's own, private to the user), or, where
// that is unset or not a folder, in "sonoquill-<uid>" in the temporary directory. That folder is
// made for the user with mode 0700 and used only while it still is the user's own, mode 0700
// and not a symbolic link: in a folder shared by every user, anyone else could otherwise plant
// the lock or the socket under the name this user's runs look for.
RuntimePath PerUserRuntimePath(const std::string& name, const std::string& extension);

}  // namespace os
