// A short private runtime folder as XDG_RUNTIME_DIR for one test: a socket's path must fit in
// 108 bytes, which the build folder's test folders may not. The old value comes back at the end.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

class RuntimeDir {
 public:
  RuntimeDir() {
    char name[] = "/tmp/sonoquill-hand-XXXXXX";
    path_ = ::mkdtemp(name);
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) old_ = old;
    ::setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
  }
  ~RuntimeDir() {
    if (old_) {
      ::setenv("XDG_RUNTIME_DIR", old_->c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
    std::filesystem::remove_all(path_);
  }
  RuntimeDir(const RuntimeDir&) = delete;
  RuntimeDir& operator=(const RuntimeDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::optional<std::string> old_;
};
