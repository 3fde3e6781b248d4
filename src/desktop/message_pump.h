// Runs the control model's message queue inside the Qt event loop. A post to the queue wakes
// the loop with a queued call that dispatches everything waiting; posts from other threads and
// from the SIGTERM handler wake it through the cross-thread poster's eventfd. While a long
// command lets the windows repaint, the pump is held: messages wait until the command ends.
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include "platform/os/cross_thread_poster.h"
#include "platform/ui/message.h"

namespace desktop {

class MessagePump : public QObject {
  Q_OBJECT
 public:
  MessagePump(ui::MessageQueue& queue, os::CrossThreadPoster& poster);
  ~MessagePump() override;
  MessagePump(const MessagePump&) = delete;
  MessagePump& operator=(const MessagePump&) = delete;

  // Nothing is dispatched between Hold and Release; what waits then goes after Release.
  void Hold() { ++held_; }
  void Release();

 private:
  void Schedule();
  ui::MessageQueue& queue_;
  os::CrossThreadPoster& poster_;
  QSocketNotifier notifier_;
  bool scheduled_ = false;
  int held_ = 0;
};

}  // namespace desktop
