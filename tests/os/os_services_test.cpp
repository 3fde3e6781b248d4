// The Linux stand-ins for the system services: the instance lock, the sound-tool launcher, the
// cross-thread poster and the session-end signal.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/os/cross_thread_poster.h"
#include "platform/os/detached_launcher.h"
#include "platform/os/flock_instance_lock.h"
#include "platform/os/second_core.h"
#include "platform/os/session_end_signal.h"
#include "platform/os/socket_file_hand_over.h"
#include "support/runtime_dir.h"
#include "support/temp_dir.h"
#include "support/test_user.h"

namespace {

namespace fs = std::filesystem;

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

void WriteScript(const fs::path& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(path, fs::perms::owner_all);
}

bool WaitForFile(const fs::path& path) {
  for (int i = 0; i < 500; ++i) {
    if (fs::exists(path) && fs::file_size(path) > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

bool HasNoChildren() {
  return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

TEST(FlockInstanceLock, TheLockFileIsInTheRuntimeDirectoryOrElseInAPrivateFolderOfTheUser) {
  TempDir runtime;
  TempDir temp;
  const fs::path own = temp.path() / ("sonoquill-" + std::to_string(::geteuid()));
  struct Case {
    std::optional<std::string> runtimeDir;
    fs::path expected;
  };
  const Case cases[] = {
      {runtime.path().string(), runtime.path() / "Sonoquill.lock"},
      {std::nullopt, own / "Sonoquill.lock"},
      {"", own / "Sonoquill.lock"},
      {(runtime.path() / "missing").string(), own / "Sonoquill.lock"},
  };
  ScopedEnv tmpdir("TMPDIR", temp.path().string());
  for (const Case& c : cases) {
    ScopedEnv xdg("XDG_RUNTIME_DIR", c.runtimeDir);
    os::FlockInstanceLock lock;
    EXPECT_EQ(fs::path(lock.Path()), c.expected) << c.runtimeDir.value_or("(unset)");
    EXPECT_TRUE(lock.TryAcquire());
    EXPECT_TRUE(fs::exists(c.expected));
  }
  struct stat st {};
  ASSERT_EQ(::lstat(own.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::geteuid());
}

// Without XDG_RUNTIME_DIR the lock and the socket live in a folder of their own in the shared
// temporary directory, and only while that folder is the user's alone: otherwise another user
// could hold the lock there (every start then refuses) or listen on the socket. A folder that is
// not is refused with one line, and the program runs without the guard.
TEST(FlockInstanceLock, TheFolderInTheTemporaryDirectoryIsUsedOnlyWhileItIsTheUsersOwn) {
  RuntimeDir temp;  // short enough for a socket's path; used as TMPDIR
  ScopedEnv tmpdir("TMPDIR", temp.path().string());
  ScopedEnv xdg("XDG_RUNTIME_DIR", std::nullopt);
  const fs::path own = temp.path() / ("sonoquill-" + std::to_string(::geteuid()));
  const fs::path elsewhere = temp.path() / "elsewhere";
  const bool root = ::geteuid() == 0;
  struct Case {
    const char* what;
    std::function<void()> make;
    bool used;
    mode_t umask = 022;
  };
  const Case cases[] = {
      {"missing: made", [] {}, true},
      {"missing, made under a umask that takes every right", [] {}, true, 0777},
      {"the user's, mode 0700",
       [&] { fs::create_directory(own), fs::permissions(own, fs::perms::owner_all); }, true},
      {"the user's, open to everyone",
       [&] { fs::create_directory(own), fs::permissions(own, fs::perms::all); }, false},
      {"the user's, readable by the group",
       [&] {
         fs::create_directory(own),
             fs::permissions(own,
                             fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
       },
       false},
      {"a symbolic link to a private folder",
       [&] {
         fs::create_directory(elsewhere);
         fs::permissions(elsewhere, fs::perms::owner_all);
         fs::create_directory_symlink(elsewhere, own);
       },
       false},
      {"a plain file", [&] { std::ofstream(own) << "x"; }, false},
      {"another user's, mode 0700",
       [&] {
         fs::create_directory(own);
         fs::permissions(own, fs::perms::owner_all);
         ASSERT_EQ(::chown(own.c_str(), ::geteuid() + 4321, ::getegid()), 0);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.what).rfind("another user", 0) == 0 && !root) {
      std::cout << "skipped: giving a folder to another user needs root\n";
      continue;
    }
    fs::remove_all(own);
    fs::remove_all(elsewhere);
    c.make();
    const mode_t old = ::umask(c.umask);
    os::FlockInstanceLock first;
    os::FlockInstanceLock second;
    os::SocketFileHandOver handOver;
    ::umask(old);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(first.TryAcquire());
    const bool guarded = !second.TryAcquire();
    const bool listening = handOver.Listen();
    const std::string said = testing::internal::GetCapturedStderr();
    if (c.used) {
      EXPECT_EQ(said, "");
      EXPECT_TRUE(guarded);
      EXPECT_TRUE(listening);
      EXPECT_EQ(fs::path(first.Path()), own / "Sonoquill.lock");
      EXPECT_EQ(fs::path(handOver.Path()), own / "Sonoquill.socket");
      struct stat st {};
      ASSERT_EQ(::stat(own.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0700u);
    } else {
      EXPECT_FALSE(guarded) << "no guard in a folder that is refused";
      EXPECT_FALSE(listening);
      EXPECT_EQ(first.Path(), "");
      EXPECT_EQ(handOver.Path(), "");
      // The lock names the folder it refused, for the program to say so; nothing is printed here.
      EXPECT_EQ(said, "");
      ASSERT_TRUE(first.RefusedFolder().has_value());
      EXPECT_EQ(first.RefusedFolder()->folder, own.string());
      EXPECT_FALSE(fs::exists(elsewhere / "Sonoquill.lock")) << "nothing made through the link";
    }
    first.Release();
    handOver.StopListening();
  }
}

// After one start as root with the user's XDG_RUNTIME_DIR (su without -), the lock file is
// root's and the user cannot open it. The folder is the user's: the file is replaced, and the
// guard still holds.
TEST(FlockInstanceLock, ALockFileLeftByRootInTheUsersOwnFolderIsReplaced) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a user and a file of root's needs root";
  TestUser user;
  ASSERT_TRUE(user.Available()) << "useradd failed";
  RuntimeDir runtime;
  ASSERT_EQ(::chown(runtime.path().c_str(), user.uid(), user.gid()), 0);
  ::chmod(runtime.path().c_str(), 0700);
  {
    os::FlockInstanceLock asRoot;
    ASSERT_TRUE(asRoot.TryAcquire());
  }
  struct stat st {};
  ASSERT_EQ(::stat((runtime.path() / "Sonoquill.lock").c_str(), &st), 0);
  ASSERT_EQ(st.st_uid, 0u);

  const int code = user.Run([] {
    os::FlockInstanceLock first;
    os::FlockInstanceLock second;
    int faults = 0;
    if (!first.TryAcquire()) faults |= 1;
    if (second.TryAcquire()) faults |= 2;
    struct stat lock {};
    if (::stat(first.Path().c_str(), &lock) != 0 || lock.st_uid != ::geteuid()) faults |= 4;
    first.Release();
    if (!second.TryAcquire()) faults |= 8;
    return faults;
  });
  EXPECT_EQ(code, 0) << "1: the first start refused, 2: no guard, 4: the file is not the "
                        "user's, 8: the lock not free after the first start ended";
}

// Two starts by the user at once both find root's lock file: the one that replaces it second
// must not take away the file the first has just made and locked.
TEST(FlockInstanceLock, TwoStartsThatBothFindALockFileOfRootsRunAsOne) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a user and a file of root's needs root";
  TestUser user;
  ASSERT_TRUE(user.Available()) << "useradd failed";
  RuntimeDir runtime;
  ASSERT_EQ(::chown(runtime.path().c_str(), user.uid(), user.gid()), 0);
  ::chmod(runtime.path().c_str(), 0700);
  const fs::path lockFile = runtime.path() / "Sonoquill.lock";
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    fs::remove(lockFile);
    {
      os::FlockInstanceLock asRoot;
      ASSERT_TRUE(asRoot.TryAcquire());
    }
    // Both starts wait for the pipe to close, then take the lock and hold it a moment.
    const int running = user.Run([] {
      int go[2];
      if (::pipe(go) != 0) return 99;
      pid_t starts[2];
      for (pid_t& start : starts) {
        start = ::fork();
        if (start == 0) {
          ::close(go[1]);
          char byte;
          (void)!::read(go[0], &byte, 1);
          os::FlockInstanceLock lock;
          const bool acquired = lock.TryAcquire();
          ::usleep(100000);
          ::_exit(acquired ? 1 : 0);
        }
      }
      ::close(go[0]);
      ::close(go[1]);
      int acquired = 0;
      for (pid_t start : starts) {
        int status = 0;
        ::waitpid(start, &status, 0);
        acquired += WIFEXITED(status) ? WEXITSTATUS(status) : 10;
      }
      return acquired;
    });
    EXPECT_EQ(running, 1) << "starts that ran";
  }
}

TEST(FlockInstanceLock, ASecondHolderIsRefusedUntilTheFirstReleasesEvenIfItStartedAProgram) {
  TempDir runtime;
  TempDir tools;
  ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.path().string());
  const fs::path started = tools.path() / "started";
  // The tool outlives the lock holder's release: it must not have inherited the lock. It lets go
  // of the test's output at once and runs until the test ends it.
  WriteScript(tools.path() / "pavucontrol",
              "exec </dev/null >/dev/null 2>&1; echo $$ > '" + started.string() + ".tmp'; mv '" +
                  started.string() + ".tmp' '" + started.string() + "'; exec sleep 60");

  os::FlockInstanceLock first;
  os::FlockInstanceLock second;
  ASSERT_TRUE(first.TryAcquire());
  EXPECT_FALSE(second.TryAcquire());
  os::DetachedLauncher(tools.path().string()).Start("sndvol.exe");
  ASSERT_TRUE(WaitForFile(started));
  pid_t tool = 0;
  std::ifstream(started) >> tool;
  ASSERT_GT(tool, 0);
  first.Release();
  EXPECT_TRUE(second.TryAcquire());
  EXPECT_FALSE(first.TryAcquire());
  second.Release();
  EXPECT_TRUE(first.TryAcquire());
  ::kill(tool, SIGTERM);
}

TEST(DetachedLauncher, EachSystemToolNameMapsToTheFirstInstalledDesktopTool) {
  TempDir tools;
  const std::string dir = tools.path().string();
  os::DetachedLauncher launcher("/nonexistent:" + dir);
  EXPECT_EQ(launcher.Resolve("sndvol.exe"), std::nullopt) << "nothing installed";

  std::ofstream(tools.path() / "pavucontrol-qt") << "not executable";
  EXPECT_EQ(launcher.Resolve("sndvol.exe"), std::nullopt);

  WriteScript(tools.path() / "pavucontrol", "true");
  using Command = std::vector<std::string>;
  EXPECT_EQ(launcher.Resolve("sndvol.exe"), (Command{dir + "/pavucontrol"}));
  EXPECT_EQ(launcher.Resolve("SndVol32.exe"), (Command{dir + "/pavucontrol"}));
  EXPECT_EQ(launcher.Resolve("mmsys.cpl"), (Command{dir + "/pavucontrol", "--tab=3"}));
  WriteScript(tools.path() / "gnome-control-center", "true");
  EXPECT_EQ(launcher.Resolve("mmsys.cpl"), (Command{dir + "/gnome-control-center", "sound"}));
  EXPECT_EQ(launcher.Resolve("notepad.exe"), std::nullopt);
  EXPECT_EQ(os::DetachedLauncher("").Resolve("sndvol.exe"), std::nullopt);
}

TEST(DetachedLauncher, AToolRunsInItsOwnSessionLeavesNoZombieAndAMissingOneIsIgnored) {
  TempDir tools;
  const fs::path report = tools.path() / "report";
  // Writes its parent and its session: fields 4 and 6 of /proc/self/stat.
  WriteScript(tools.path() / "pavucontrol",
              "read -r line < /proc/$$/stat; set -- $line; echo \"$4 $6 $*\" > '" +
                  report.string() + ".tmp'; mv '" + report.string() + ".tmp' '" + report.string() +
                  "'");
  os::DetachedLauncher launcher(tools.path().string());
  launcher.Start("sndvol32.exe");
  EXPECT_TRUE(HasNoChildren()) << "the intermediate process is reaped, the tool is not ours";
  ASSERT_TRUE(WaitForFile(report));
  std::istringstream fields{
      std::string(std::istreambuf_iterator<char>(std::ifstream(report).rdbuf()), {})};
  long parent = 0, session = 0;
  fields >> parent >> session;
  EXPECT_NE(parent, static_cast<long>(::getpid()));
  EXPECT_NE(session, static_cast<long>(::getsid(0)));

  os::DetachedLauncher nothing("");
  nothing.Start("sndvol.exe");
  nothing.Start("mmsys.cpl");
  nothing.Start("unknown.exe");
  EXPECT_TRUE(HasNoChildren());
}

// Counts what its dispatch receives, by message.
class CountingTarget : public ui::MessageTarget {
 public:
  long WndProc(const ui::Message& m) override {
    ++counts[m.msg];
    return 0;
  }
  std::map<unsigned, int> counts;
};

bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1;
}

TEST(CrossThreadPoster, EveryPostFromAnyThreadBecomesOneMessageForTheTarget) {
  ui::MessageQueue queue;
  os::CrossThreadPoster poster(queue, {ui::MM_WOM_DONE, ui::WM_QUERYENDSESSION});
  CountingTarget form;
  EXPECT_FALSE(Readable(poster.WakeFd()));

  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 1000; ++i) poster.Post(ui::MM_WOM_DONE);
    });
  }
  for (std::thread& t : threads) t.join();
  poster.Post(ui::WM_QUERYENDSESSION);
  poster.Post(ui::WM_SYSCOMMAND);  // not one it carries: dropped
  errno = EDOM;
  poster.Post(ui::MM_WOM_DONE);
  EXPECT_EQ(errno, EDOM) << "a post leaves errno alone, as a signal handler must";
  EXPECT_TRUE(Readable(poster.WakeFd()));

  poster.Drain();  // no target yet: the posts wait
  EXPECT_TRUE(queue.Empty());
  poster.SetTarget(&form);
  poster.Drain();
  EXPECT_FALSE(Readable(poster.WakeFd()));
  EXPECT_EQ(queue.Size(), 4002u);
  queue.DispatchAll();
  EXPECT_EQ(form.counts,
            (std::map<unsigned, int>{{ui::MM_WOM_DONE, 4001}, {ui::WM_QUERYENDSESSION, 1}}));

  poster.Drain();  // nothing new
  EXPECT_TRUE(queue.Empty());
}

TEST(SessionEndSignal, SigtermBecomesTheSessionEndMessageInsteadOfEndingTheProcess) {
  ui::MessageQueue queue;
  os::CrossThreadPoster poster(queue, {ui::WM_QUERYENDSESSION});
  CountingTarget form;
  poster.SetTarget(&form);
  os::InstallSessionEndSignal(poster);
  ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
  ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
  os::RemoveSessionEndSignal();
  poster.Drain();
  queue.DispatchAll();
  EXPECT_EQ(form.counts, (std::map<unsigned, int>{{ui::WM_QUERYENDSESSION, 2}}));
}

TEST(SecondCore, RunsTheWorkBesideOnAnotherThreadAndHandsBackWhatItThrew) {
  os::SecondCore core;
  std::thread::id ranOn;
  int value = 0;
  bool ranHere = false;
  core.RunBeside(
      [&] {
        ranOn = std::this_thread::get_id();
        value = 42;
      },
      [&] { ranHere = true; });
  EXPECT_NE(ranOn, std::this_thread::get_id());
  EXPECT_EQ(value, 42);
  EXPECT_TRUE(ranHere);

  os::SecondCore failing;
  EXPECT_THROW(failing.RunBeside([] { throw std::runtime_error("out of memory"); }, [] {}),
               std::runtime_error);
  { os::SecondCore idle; }
}

// The caller's side throws (memory runs out while it draws) while the thread still reads what
// the caller's frame holds: the call returns only once the thread is done with it.
TEST(SecondCore, WaitsForTheThreadWhenTheCallersSideThrows) {
  os::SecondCore core;
  std::atomic<bool> done = false;
  const auto callersSide = [] { throw std::bad_alloc(); };
  const auto threadsSide = [&done] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    done = true;
  };
  EXPECT_THROW(core.RunBeside(threadsSide, callersSide), std::bad_alloc);
  EXPECT_TRUE(done) << "the call returned while the thread still worked";
}

}  // namespace
