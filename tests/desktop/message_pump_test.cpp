// Messages reach the main window's dispatch from the program itself, from other threads and
// from SIGTERM, through the Qt event loop.
#include "desktop/message_pump.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <thread>
#include <vector>

#include "desktop/form_window.h"
#include "desktop/screen_updater.h"
#include "platform/os/cross_thread_poster.h"
#include "platform/os/session_end_signal.h"

namespace {

class RecordingForm : public ui::Form {
 public:
  RecordingForm() : ui::Form("F", "F", 10, 10) {}
  long WndProc(const ui::Message& m) override {
    received.push_back(m.msg);
    return 0;
  }
  std::vector<unsigned> received;
};

TEST(MessagePump, PostsFromOtherThreadsAndFromSigtermAreDispatchedOnTheEventLoop) {
  ui::MessageQueue queue;
  os::CrossThreadPoster poster(queue, {ui::MM_WOM_DONE, ui::WM_QUERYENDSESSION});
  RecordingForm form;
  poster.SetTarget(&form);
  desktop::MessagePump pump(queue, poster);

  std::thread device([&] {
    for (int i = 0; i < 3; ++i) poster.Post(ui::MM_WOM_DONE);
  });
  device.join();
  EXPECT_TRUE(form.received.empty()) << "nothing runs outside the event loop";
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.received.size() == 3; }, 5000));

  os::InstallSessionEndSignal(poster);
  std::raise(SIGTERM);
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.received.size() == 4; }, 5000));
  os::RemoveSessionEndSignal();
  EXPECT_EQ(form.received.back(), ui::WM_QUERYENDSESSION);

  // The program's own posts, and one posted by a handler while dispatching.
  form.received.clear();
  queue.Post({&form, ui::WM_CLOSE, 0, 0});
  queue.Post({&form, ui::WM_SYSCOMMAND, 100, 0});
  EXPECT_TRUE(form.received.empty());
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.received.size() == 2; }, 5000));
  EXPECT_EQ(form.received, (std::vector<unsigned>{ui::WM_CLOSE, ui::WM_SYSCOMMAND}));
}

// A long command lets the windows repaint: a paint waiting for the window is done, while the
// messages posted meanwhile and a close of the window wait until the command ends.
TEST(ScreenUpdater, RepaintsButHoldsMessagesAndClosesUntilTheCommandEnds) {
  ui::MessageQueue queue;
  os::CrossThreadPoster poster(queue, {ui::MM_WOM_DONE});
  RecordingForm form;
  poster.SetTarget(&form);
  desktop::MessagePump pump(queue, poster);
  desktop::QtScreenUpdater screen;
  screen.SetPump(&pump);
  desktop::FormWindow window(form, queue);

  int paints = 0;
  struct PaintCounter : QObject {
    int* count;
    explicit PaintCounter(int* c) : count(c) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++*count;
      return false;
    }
  } counter(&paints);
  window.installEventFilter(&counter);
  form.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The first paint is done before the command starts, so that any paint counted below is one
  // that the command let through.
  ASSERT_TRUE(QTest::qWaitFor([&] { return paints > 0; }, 5000));
  paints = 0;

  // The command: a message arrives, the window wants a repaint and is asked to close.
  poster.Post(ui::MM_WOM_DONE);
  window.update();
  QCoreApplication::postEvent(&window, new QCloseEvent);
  screen.Update();
  EXPECT_GT(paints, 0) << "the window repainted during the command";
  EXPECT_TRUE(form.received.empty()) << "no message ran in the middle of the command";
  EXPECT_TRUE(form.Visible()) << "the close waits for the command";

  // The command ended: the event loop runs what waited.
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.received.size() == 2; }, 5000));
  std::sort(form.received.begin(), form.received.end());
  EXPECT_EQ(form.received, (std::vector<unsigned>{ui::WM_CLOSE, ui::MM_WOM_DONE}));
  window.removeEventFilter(&counter);
}

}  // namespace
