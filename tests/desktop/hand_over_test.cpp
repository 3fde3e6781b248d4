// "Open with" while the program runs, on the Qt event loop: a file a second start hands over is
// taken at once (the second start has its answer), and opens as soon as the program is idle:
// not inside a box or dialog that is open, and not in the middle of a long command.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "desktop/hand_over_receiver.h"
#include "desktop/screen_updater.h"
#include "support/runtime_dir.h"

namespace {

using Hand = os::SocketFileHandOver;

// A second start: a thread that hands `file` over and remembers whether it was taken.
class SecondStart {
 public:
  explicit SecondStart(std::string file)
      : thread_([this, file = std::move(file)] {
          taken_ = Hand().Send(file);
          ended_ = true;
        }) {}
  ~SecondStart() { thread_.join(); }
  // True once the running program answered that it has the file.
  bool Taken() const { return taken_; }
  // The second start has its answer, or has given up.
  bool Ended() const { return ended_; }

 private:
  std::atomic<bool> taken_{false};
  std::atomic<bool> ended_{false};
  std::thread thread_;
};

// The running program's side: listening before the receiver watches, as at start-up.
struct Running {
  Running() { EXPECT_TRUE(listening); }
  RuntimeDir runtime;
  Hand handOver;
  bool listening = handOver.Listen();
  std::vector<std::string> opened;
  desktop::HandOverReceiver receiver{handOver,
                                     [this](const std::string& f) { opened.push_back(f); }};
};

TEST(HandOverReceiver, AFileHandedOverToAnIdleProgramOpens) {
  Running program;
  SecondStart second("/music/a.wav");
  EXPECT_TRUE(QTest::qWaitFor([&] { return program.opened.size() == 1; }, 10000));
  EXPECT_EQ(program.opened, std::vector<std::string>{"/music/a.wav"});
  EXPECT_TRUE(QTest::qWaitFor([&] { return second.Taken(); }, 10000));
}

TEST(HandOverReceiver, AFileHandedOverWhileABoxIsOpenOpensAfterTheBoxCloses) {
  Running program;
  std::optional<SecondStart> second;
  std::size_t openedWhileTheBoxShowed = 99;
  QMessageBox box(QMessageBox::Information, QStringLiteral("Sonoquill"), QStringLiteral("box"));
  // Inside the box's own event loop: the file is handed over and taken, the box stays a moment
  // longer (the loop runs out of work many times meanwhile), then the user closes it.
  QTimer::singleShot(0, &box, [&] { second.emplace("/music/b.wav"); });
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &box, [&] {
    if (!second || !second->Ended()) return;
    EXPECT_TRUE(second->Taken());
    check.stop();
    QTest::qWait(200);
    openedWhileTheBoxShowed = program.opened.size();
    box.accept();
  });
  check.start(10);
  QTimer::singleShot(15000, &box, [&] { box.reject(); });  // never for ever
  box.exec();
  EXPECT_EQ(openedWhileTheBoxShowed, 0u);
  EXPECT_TRUE(QTest::qWaitFor([&] { return program.opened.size() == 1; }, 10000));
  EXPECT_EQ(program.opened, std::vector<std::string>{"/music/b.wav"});
}

TEST(HandOverReceiver, AFileHandedOverDuringALongCommandOpensAfterTheCommandInTheOrderTheyCame) {
  Running program;
  desktop::QtScreenUpdater screen;
  {
    // The command repaints the windows while two second starts get their answers, and goes on
    // for a while: the program looks many times meanwhile whether it is idle.
    SecondStart first("/music/1.wav");
    while (!first.Ended()) screen.Update();
    SecondStart second("/music/2.wav");
    while (!second.Ended()) screen.Update();
    EXPECT_TRUE(first.Taken() && second.Taken());
    QElapsedTimer running;
    running.start();
    while (running.elapsed() < 500) screen.Update();
    EXPECT_TRUE(program.opened.empty());
    EXPECT_EQ(program.receiver.Waiting(), 2u);
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return program.opened.size() == 2; }, 10000));
  EXPECT_EQ(program.opened, (std::vector<std::string>{"/music/1.wav", "/music/2.wav"}));
}

// How many descriptors this process has open.
int OpenDescriptors() {
  int count = 0;
  if (DIR* fds = ::opendir("/proc/self/fd")) {
    while (const dirent* entry = ::readdir(fds)) count += entry->d_name[0] != '.';
    ::closedir(fds);
    --count;  // the folder's own
  }
  return count;
}

// The processor time this process has used so far, in milliseconds.
long CpuMilliseconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000L +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000L;
}

// A child that opens `count` connections to the socket at `path`, sends nothing on any and
// holds them until it is killed. Only system calls after the fork: the parent runs Qt.
pid_t StartIdleConnections(const std::string& path, int count) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const pid_t child = ::fork();
  if (child != 0) return child;
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
  for (int connected = 0; connected < count;) {
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) break;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      ++connected;
    } else {
      ::close(fd);
      ::usleep(1000);
    }
  }
  for (;;) ::pause();
}

// Another program of the user's gone astray holds 1100 connections to the socket and sends
// nothing. The program takes a file all the same, and does not busy itself with them meanwhile,
// also when the process runs out of descriptors (the limit is lowered here to make that happen
// at once), with a few to spare or none at all.
TEST(HandOverReceiver, IdleConnectionsNeitherKeepAFileOutNorKeepTheProgramBusy) {
  const struct {
    const char* what;
    rlim_t spare;
  } cases[] = {{"a few descriptors to spare", 4}, {"no descriptor to spare", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Running program;
    const pid_t idle = StartIdleConnections(program.handOver.Path(), 1100);
    ASSERT_GT(idle, 0);
    rlimit original{};
    ::getrlimit(RLIMIT_NOFILE, &original);
    rlimit lowered = original;
    lowered.rlim_cur = static_cast<rlim_t>(OpenDescriptors()) + c.spare;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);

    // The event loop runs while the connections come and wait: a loop that woke again and again
    // for a socket it cannot take from would use about all of this time.
    const long before = CpuMilliseconds();
    QTest::qWait(1500);
    const long used = CpuMilliseconds() - before;
    EXPECT_LT(used, 600) << "milliseconds of processor time in 1.5 s";

    ::setrlimit(RLIMIT_NOFILE, &original);
    {
      SecondStart second("/music/idle.wav");
      EXPECT_TRUE(QTest::qWaitFor([&] { return second.Ended(); }, 10000));
      EXPECT_TRUE(second.Taken());
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return program.opened.size() == 1; }, 10000));
    EXPECT_EQ(program.opened, std::vector<std::string>{"/music/idle.wav"});
    ::kill(idle, SIGKILL);
    ::waitpid(idle, nullptr, 0);
  }
}

}  // namespace
