// The running program's side of "Open with": takes the files that second starts hand over
// through the socket, and gives each to `open` as soon as the program is idle: no box, dialog
// or popup menu open and no long command repainting. Until then the files wait, in the order
// they came; the second start has its answer already. While files wait the program looks every
// few milliseconds whether it is idle.
//
// Connections that send nothing (a program of the user's gone astray, holding hundreds) cost
// little and keep nobody out: a few are held at once, a newer one takes the oldest one's place,
// each is closed two seconds after it came, and when the process has no descriptor left the
// listening socket rests a moment instead of waking the loop again and again.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/os/socket_file_hand_over.h"

namespace desktop {

class HandOverReceiver : public QObject {
  Q_OBJECT
 public:
  HandOverReceiver(os::SocketFileHandOver& handOver, std::function<void(const std::string&)> open);
  ~HandOverReceiver() override;
  HandOverReceiver(const HandOverReceiver&) = delete;
  HandOverReceiver& operator=(const HandOverReceiver&) = delete;

  // Nothing holds the user: no modal box or dialog, no popup menu, no nested event loop and no
  // long command repainting the windows.
  static bool Idle();
  std::size_t Waiting() const { return waiting_.size(); }

 private:
  void AcceptWaiting();
  void Watch(int connection);
  void Close(QSocketNotifier* connection);
  // Opens the first file that waits, if the program is idle.
  void OpenNext();

  os::SocketFileHandOver& handOver_;
  std::function<void(const std::string&)> open_;
  QSocketNotifier* listener_ = nullptr;
  QTimer rest_;
  // Connections whose requests are awaited, oldest first.
  std::vector<QSocketNotifier*> connections_;
  std::deque<std::string> waiting_;
  QTimer idleCheck_;
  bool opening_ = false;
};

}  // namespace desktop
