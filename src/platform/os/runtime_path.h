// Where the program keeps the files that exist only while it runs: the instance lock and the
// socket through which a second start reaches the running program.
#pragma once

#include <string>

namespace os {

// "<name><extension>" in $XDG_RUNTIME_DIR (already private to the user), or
// "<name>-<uid><extension>" in the temporary directory when that is unset or not a directory.
std::string PerUserRuntimePath(const std::string& name, const std::string& extension);

}  // namespace os
