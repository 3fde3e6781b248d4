#include "platform/os/runtime_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace os {
namespace {

bool IsDirectory(const char* path) {
  struct stat st {};
  return path != nullptr && path[0] != '\0' && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string PerUserRuntimePath(const std::string& name, const std::string& extension) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (IsDirectory(runtime)) return std::string(runtime) + "/" + name + extension;
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  if (ec) dir = "/tmp";
  // The temporary directory is shared by every user: the uid keeps users apart.
  return (dir / (name + "-" + std::to_string(::getuid()) + extension)).string();
}

}  // namespace os
