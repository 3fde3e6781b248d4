// Loaded with LD_PRELOAD into a program under test: writes one line to the file that
// SONOQUILL_CALL_LOG names for each call that makes a save durable, in the order they happen, so
// a test can check that the new file is synced before it takes the target's name:
//   fsync PATH            (PATH as /proc/self/fd shows it; "(deleted)" for a file without a name)
//   linkat FROM TO
//   rename FROM TO
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

void Log(const std::string& line) {
  static const char* path = std::getenv("SONOQUILL_CALL_LOG");
  if (path == nullptr) return;
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

std::string PathOf(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  const ssize_t n = ::readlink(link, target, sizeof target - 1);
  return n < 0 ? "?" : std::string(target, static_cast<std::size_t>(n));
}

}  // namespace

extern "C" {

int fsync(int fd) {
  static const auto real = Next<int (*)(int)>("fsync");
  Log("fsync " + PathOf(fd));
  return real(fd);
}

int rename(const char* from, const char* to) {
  static const auto real = Next<int (*)(const char*, const char*)>("rename");
  Log(std::string("rename ") + from + " " + to);
  return real(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
  static const auto real = Next<int (*)(int, const char*, int, const char*, int)>("linkat");
  Log(std::string("linkat ") + from + " " + to);
  return real(fromDir, from, toDir, to, flags);
}

}  // extern "C"
