/*
 * Classifies paths and phrases failures: KindOfMode sorts an fstat mode into a FileKind,
 * NotRegularFile and SystemError build FileErrors, and FileError::Text joins the step, the path
 * and one reason into a line.
 */
#include "wavefile/file_result.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace wavefile {

namespace {

const char* KindText(FileKind kind) {
  switch (kind) {
    case FileKind::Regular:
      return "a regular file";
    case FileKind::Directory:
      return "a directory";
    case FileKind::NamedPipe:
      return "a named pipe";
    case FileKind::Device:
      return "a device";
    case FileKind::Socket:
      return "a socket";
    case FileKind::Other:
      break;
  }
  // FileKind::Other, and any value outside the enum, reads as "something".
  return "something";
}

}  // namespace

FileKind KindOfMode(unsigned mode) {
  if (S_ISREG(mode)) return FileKind::Regular;
  if (S_ISDIR(mode)) return FileKind::Directory;
  if (S_ISFIFO(mode)) return FileKind::NamedPipe;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return FileKind::Device;
  if (S_ISSOCK(mode)) return FileKind::Socket;
  return FileKind::Other;
}

std::string FileError::Text() const {
  std::string text = action;
  if (!path.empty()) text += " " + path;
  // The system's words win over the kind; a NotRegularFile error has systemError 0, so it shows
  // the kind instead.
  if (systemError != 0) {
    text += std::string(": ") + std::strerror(systemError);
  } else if (kind != FileKind::Regular) {
    text += std::string(": ") + KindText(kind) + ", not a regular file";
  }
  return text;
}

FileError NotRegularFile(FileKind kind, std::string path) {
  FileError error{Fault::CannotOpen, "cannot open", std::move(path), 0, 0};
  error.kind = kind;
  return error;
}

// Reads errno here, so call it before anything else can change errno.
FileError SystemError(Fault fault, std::string action, std::string path) {
  return {fault, std::move(action), std::move(path), errno, 0};
}

}  // namespace wavefile
