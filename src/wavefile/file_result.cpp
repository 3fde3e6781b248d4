#include "wavefile/file_result.h"

#include <cerrno>
#include <cstring>

namespace wavefile {

std::string FileError::Text() const {
  std::string text = action;
  if (!path.empty()) text += " " + path;
  if (systemError != 0) text += std::string(": ") + std::strerror(systemError);
  return text;
}

FileError SystemError(Fault fault, std::string action, std::string path) {
  return {fault, std::move(action), std::move(path), errno, 0};
}

}  // namespace wavefile
