// "Open with" while the program runs: a second start hands its file to the running program
// through the socket beside the instance lock. The running program's side is driven here the
// way its event loop drives it: wait for the socket, Accept, wait for the connection, Read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/flock_instance_lock.h"
#include "platform/os/socket_file_hand_over.h"
#include "support/runtime_dir.h"
#include "support/test_user.h"

namespace {

namespace fs = std::filesystem;
using Hand = os::SocketFileHandOver;
using namespace std::chrono_literals;

bool WaitReadable(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, ms) == 1;
}

// The running program's side for one connection: what Read made of it, and the file.
struct Served {
  Hand::Request request = Hand::Request::Incomplete;
  std::string file;
};

Served ServeOne(Hand& running) {
  Served served;
  if (!WaitReadable(running.ListenFd(), 10000)) return served;
  const int connection = running.Accept();
  if (connection < 0) return served;
  if (WaitReadable(connection, 10000)) served.request = Hand::Read(connection, served.file);
  ::close(connection);
  return served;
}

// A client that speaks the socket directly, for requests the program never sends.
int RawConnect(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

TEST(FileHandOver, AFileReachesTheRunningProgramAsAnAbsolutePathAndTheSenderHearsItWasTaken) {
  RuntimeDir runtime;
  Hand running;
  EXPECT_EQ(fs::path(running.Path()), runtime.path() / "Sonoquill.socket");
  ASSERT_TRUE(running.Listen());
  const fs::path here = fs::current_path();
  const struct {
    std::string given;
    std::string expected;
  } cases[] = {
      {"/music/曲 1.wav", "/music/曲 1.wav"},
      {"song.wav", (here / "song.wav").string()},
      {"./takes/new.wav", (here / "takes/new.wav").string()},
      {"../up.wav", (here / "../up.wav").string()},
      {"line\nbreak.wav", (here / "line\nbreak.wav").string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    Served served;
    std::thread program([&] { served = ServeOne(running); });
    Hand second;
    EXPECT_TRUE(second.Send(c.given));
    program.join();
    EXPECT_EQ(served.request, Hand::Request::Taken);
    EXPECT_EQ(served.file, c.expected);
  }
  running.StopListening();
  EXPECT_FALSE(fs::exists(running.Path())) << "the socket file goes with the program";
}

// A second start never waits for ever and never opens a window: it gives up after its time limit
// when nobody listens, or when the program that listens does not answer (it hangs, or is
// stopped). A file whose sender has given up is not opened afterwards behind its back.
TEST(FileHandOver, AProgramThatDoesNotAnswerInTimeIsUnreachableAndTheFileIsNotTakenLater) {
  RuntimeDir runtime;
  Hand second("Sonoquill", 200ms);
  EXPECT_FALSE(second.Send("/music/a.wav")) << "nobody listens";

  Hand running;
  ASSERT_TRUE(running.Listen());
  EXPECT_FALSE(second.Send("/music/b.wav")) << "the program listens but never answers";
  // The program wakes up and finds the request whose sender has gone.
  const Served late = ServeOne(running);
  EXPECT_EQ(late.request, Hand::Request::Refused);
  EXPECT_EQ(late.file, "");
}

// The socket file outlives a run that crashed; the next run replaces it. Until then a second
// start finds nobody there.
TEST(FileHandOver, ASocketLeftByACrashedRunIsReplaced) {
  RuntimeDir runtime;
  const std::string path = (runtime.path() / "Sonoquill.socket").string();
  {
    const int crashed = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(crashed, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(crashed, 1), 0);
    ::close(crashed);  // the file stays
  }
  ASSERT_TRUE(fs::exists(path));
  EXPECT_FALSE(Hand("Sonoquill", 200ms).Send("/music/a.wav"));

  Hand running;
  ASSERT_TRUE(running.Listen());
  Served served;
  std::thread program([&] { served = ServeOne(running); });
  EXPECT_TRUE(Hand().Send("/music/a.wav"));
  program.join();
  EXPECT_EQ(served.file, "/music/a.wav");
}

TEST(FileHandOver, WhatIsNotARequestIsRefusedAndNothingIsAnswered) {
  RuntimeDir runtime;
  Hand running;
  ASSERT_TRUE(running.Listen());
  const std::string head = "sonoquill-open 1\n";
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"another request", "sonoquill-quit 1\n/music/a.wav"},
      {"no file", head},
      {"a zero byte in the name", head + std::string("/a\0b.wav", 8)},
      {"a name longer than the system takes", head + "/" + std::string(5000, 'a')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int client = RawConnect(running.Path());
    ASSERT_GE(client, 0);
    ASSERT_EQ(::send(client, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(c.bytes.size()));
    const Served served = ServeOne(running);
    EXPECT_EQ(served.request, Hand::Request::Refused);
    EXPECT_EQ(served.file, "");
    char answer = 0;
    EXPECT_EQ(::recv(client, &answer, 1, MSG_DONTWAIT), 0) << "the sender is told nothing";
    ::close(client);
  }

  // A connection whose request has not come yet waits; the program reads it when it comes.
  const int client = RawConnect(running.Path());
  ASSERT_TRUE(WaitReadable(running.ListenFd(), 10000));
  const int connection = running.Accept();
  ASSERT_GE(connection, 0);
  std::string file;
  EXPECT_EQ(Hand::Read(connection, file), Hand::Request::Incomplete);
  const std::string request = head + "/music/late.wav";
  ::send(client, request.data(), request.size(), MSG_NOSIGNAL);
  ASSERT_TRUE(WaitReadable(connection, 10000));
  EXPECT_EQ(Hand::Read(connection, file), Hand::Request::Taken);
  EXPECT_EQ(file, "/music/late.wav");
  char answer = 0;
  EXPECT_EQ(::recv(client, &answer, 1, 0), 1);
  EXPECT_EQ(answer, '+');
  EXPECT_EQ(running.Accept(), -1) << "nobody else waits";
  ::close(connection);
  ::close(client);
}

TEST(FileHandOver, ASocketPathTooLongForTheSystemIsSaidAndNotUsed) {
  RuntimeDir runtime;
  const fs::path deep = runtime.path() / std::string(100, 'd');
  fs::create_directories(deep);
  ::setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);
  Hand running;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(running.Listen());
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("a second start cannot hand its file over"), std::string::npos) << said;
  EXPECT_EQ(running.ListenFd(), -1);
  EXPECT_FALSE(Hand("Sonoquill", 100ms).Send("/music/a.wav"));
}

// A connection waits but the process has no descriptor left for it: Accept says so, rather than
// that nobody waits, and the connection is still there once a descriptor is free.
TEST(FileHandOver, AConnectionWithoutADescriptorLeftIsToldApartFromNoneWaiting) {
  RuntimeDir runtime;
  Hand running;
  ASSERT_TRUE(running.Listen());
  const int client = RawConnect(running.Path());
  ASSERT_GE(client, 0);
  ASSERT_TRUE(WaitReadable(running.ListenFd(), 10000));
  rlimit original{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
  rlimit none = original;
  none.rlim_cur = static_cast<rlim_t>(client);  // below every descriptor free now
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
  const int starved = running.Accept();
  ::setrlimit(RLIMIT_NOFILE, &original);
  EXPECT_EQ(starved, Hand::kNoDescriptor);
  const int connection = running.Accept();
  EXPECT_GE(connection, 0);
  EXPECT_EQ(running.Accept(), -1) << "nobody else waits";
  ::close(connection);
  ::close(client);
}

// Without XDG_RUNTIME_DIR, in the temporary folder that every user shares: another user holds a
// lock and listens on a socket under the names a run of this user would once have taken there.
// Neither stops this user's starts: the lock and the socket live in a folder of the user's own.
TEST(FileHandOver, ALockAndASocketAnotherUserPlantsInTheSharedTemporaryFolderStopNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a user and files of another user's needs root";
  TestUser user;
  ASSERT_TRUE(user.Available()) << "useradd failed";
  char name[] = "/tmp/sonoquill-shared-XXXXXX";
  ASSERT_NE(::mkdtemp(name), nullptr);
  const fs::path shared = name;
  ::chmod(name, 01777);
  const uid_t other = user.uid() + 1000;
  const std::string planted = (shared / ("Sonoquill-" + std::to_string(user.uid()))).string();
  const int lock = ::open((planted + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  ASSERT_GE(lock, 0);
  ::fchmod(lock, 0666);
  ASSERT_EQ(::fchown(lock, other, other), 0);
  ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
  const int listener = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, (planted + ".socket").c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  ASSERT_EQ(::chown(address.sun_path, other, other), 0);

  const int faults = user.Run([&shared] {
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("TMPDIR", shared.c_str(), 1);
    int found = 0;
    os::FlockInstanceLock first;
    os::FlockInstanceLock second;
    if (!first.TryAcquire()) found |= 1;
    if (second.TryAcquire()) found |= 2;
    Hand running;
    if (!running.Listen()) return found | 4;
    // The second start is a process of its own: no thread starts after a fork.
    const pid_t sender = ::fork();
    if (sender == 0) ::_exit(Hand("Sonoquill", 2s).Send("/music/a.wav") ? 0 : 1);
    const Served served = ServeOne(running);
    int status = 0;
    if (::waitpid(sender, &status, 0) != sender || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      found |= 8;
    }
    if (served.file != "/music/a.wav") found |= 16;
    return found;
  });
  EXPECT_EQ(faults, 0) << "1: a start refused as if the program ran, 2: no guard, 4: cannot "
                          "listen, 8: the file not handed over, 16: not received";
  ::close(listener);
  ::close(lock);
  fs::remove_all(shared);
}

}  // namespace
