// "Open with" while the program runs, on the Qt event loop: a file a second start hands over is
// taken at once (the second start has its answer), and opens as soon as the program is idle:
// not inside a box or dialog that is open, and not in the middle of a long command.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cstdlib>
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

}  // namespace
