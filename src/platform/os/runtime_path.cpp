#include "platform/os/runtime_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace os {
namespace {

bool IsDirectory(const char* path) {
  struct stat st {};
  return path != nullptr && path[0] != '\0' && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes `folder` for this user if it is missing; nothing when it may be used, else why not.
std::optional<RuntimeFolderProblem> CheckPrivateFolder(const std::string& folder) {
  using Kind = RuntimeFolderProblem::Kind;
  const auto refused = [&folder](Kind kind, int error = 0) {
    return RuntimeFolderProblem{kind, folder, error, 0, 0};
  };
  const bool made = ::mkdir(folder.c_str(), 0700) == 0;
  if (!made && errno != EEXIST) return refused(Kind::CannotMake, errno);
  // A umask that takes the owner's own rights must not lock the user out of a folder just made.
  if (made) ::chmod(folder.c_str(), 0700);
  struct stat named {};
  if (::lstat(folder.c_str(), &named) != 0) return refused(Kind::System, errno);
  if (S_ISLNK(named.st_mode)) return refused(Kind::SymbolicLink);
  if (!S_ISDIR(named.st_mode)) return refused(Kind::NotAFolder);
  // The checks go to the folder opened, not to its name, which could change meanwhile.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return refused(Kind::System, errno);
  struct stat opened {};
  const bool statted = ::fstat(fd, &opened) == 0;
  ::close(fd);
  if (!statted || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
    return refused(Kind::Replaced);
  }
  if (opened.st_uid != ::geteuid()) {
    RuntimeFolderProblem problem = refused(Kind::NotOwner);
    problem.owner = opened.st_uid;
    return problem;
  }
  if ((opened.st_mode & 0777) != 0700) {
    RuntimeFolderProblem problem = refused(Kind::WrongMode);
    problem.mode = opened.st_mode & 0777;
    return problem;
  }
  return std::nullopt;
}

}  // namespace

RuntimePath PerUserRuntimePath(const std::string& name, const std::string& extension) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (IsDirectory(runtime)) return {std::string(runtime) + "/" + name + extension, {}};
  std::error_code ec;
  std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  if (ec) temp = "/tmp";
  const std::string folder = (temp / ("sonoquill-" + std::to_string(::geteuid()))).string();
  std::optional<RuntimeFolderProblem> problem = CheckPrivateFolder(folder);
  if (problem) return {{}, std::move(problem)};
  return {folder + "/" + name + extension, std::nullopt};
}

}  // namespace os
