// A real user account for one test, and code run as that user: the single-instance guard meets
// files of other users only where several users share a machine. Making accounts needs root;
// elsewhere Available() is false and the tests that need it skip.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

class TestUser {
 public:
  TestUser() {
    if (::geteuid() != 0) return;
    static std::atomic<int> counter{0};
    name_ = "sqtest" + std::to_string(::getpid()) + "x" + std::to_string(counter++);
    // useradd refuses while another one holds the account files: parallel tests take turns.
    const std::string add = "useradd --system --user-group --no-create-home --shell /bin/false " +
                            name_ + " >/dev/null 2>&1";
    for (int attempt = 0; attempt < 100 && !Lookup(); ++attempt) {
      if (std::system(add.c_str()) != 0) ::usleep(100000);
    }
  }
  ~TestUser() {
    if (!Available()) return;
    const std::string remove = "userdel " + name_ + " >/dev/null 2>&1";
    for (int attempt = 0; attempt < 100 && Lookup(); ++attempt) {
      if (std::system(remove.c_str()) != 0) ::usleep(100000);
    }
  }
  TestUser(const TestUser&) = delete;
  TestUser& operator=(const TestUser&) = delete;

  bool Available() const { return uid_ != 0; }
  uid_t uid() const { return uid_; }
  gid_t gid() const { return gid_; }

  // Runs `work` in a child process as this user and returns what it returned, or -1 when the
  // child could not become the user or did not end normally.
  int Run(const std::function<int()>& work) const {
    const pid_t child = ::fork();
    if (child == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setresgid(gid_, gid_, gid_) != 0 ||
          ::setresuid(uid_, uid_, uid_) != 0) {
        ::_exit(255);
      }
      const int code = work();
      std::fflush(nullptr);
      ::_exit(code);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) == 255) {
      return -1;
    }
    return WEXITSTATUS(status);
  }

 private:
  bool Lookup() {
    const passwd* entry = ::getpwnam(name_.c_str());
    uid_ = entry != nullptr ? entry->pw_uid : 0;
    gid_ = entry != nullptr ? entry->pw_gid : 0;
    return entry != nullptr;
  }

  std::string name_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};
