#include "desktop/hand_over_receiver.h"

#include <unistd.h>

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <algorithm>

#include "desktop/screen_updater.h"

namespace desktop {
namespace {

// A second start sends its request as soon as it has connected; one that has not within this
// time has gone astray, and its connection is closed.
constexpr int kRequestTimeoutMs = 2000;
// Connections held at once while their requests are awaited; a newer one takes the place of
// the oldest, so connections that never send anything cannot keep a second start out.
constexpr std::size_t kMaxConnections = 8;
// Connections taken in one turn of the event loop, so that a flood of them cannot hold the loop.
constexpr int kAcceptsPerTurn = 64;
// How long the listening socket rests when no descriptor is left for a connection: it stays
// readable meanwhile, and watching it would wake the loop again at once.
constexpr int kRestMs = 200;
// While files wait, how often the program looks whether it is idle now.
constexpr int kIdleCheckMs = 50;

}  // namespace

HandOverReceiver::HandOverReceiver(os::SocketFileHandOver& handOver,
                                   std::function<void(const std::string&)> open)
    : handOver_(handOver), open_(std::move(open)) {
  if (handOver_.ListenFd() >= 0) {
    listener_ = new QSocketNotifier(handOver_.ListenFd(), QSocketNotifier::Read, this);
    connect(listener_, &QSocketNotifier::activated, this, [this] { AcceptWaiting(); });
  }
  rest_.setSingleShot(true);
  rest_.setInterval(kRestMs);
  connect(&rest_, &QTimer::timeout, this, [this] {
    if (listener_ != nullptr) listener_->setEnabled(true);
  });
  // Whatever loop runs the events (the main one, a box's or a dialog's, a long command's
  // repaints), the timer fires in it; the file opens at the first look that finds the program
  // idle.
  idleCheck_.setInterval(kIdleCheckMs);
  connect(&idleCheck_, &QTimer::timeout, this, [this] { OpenNext(); });
}

HandOverReceiver::~HandOverReceiver() {
  // The connections' notifiers are children and go with this object; their descriptors are
  // closed here.
  for (QSocketNotifier* connection : connections_) {
    connection->setEnabled(false);
    ::close(static_cast<int>(connection->socket()));
  }
}

bool HandOverReceiver::Idle() {
  return !QtScreenUpdater::Updating() && QApplication::activeModalWidget() == nullptr &&
         QApplication::activePopupWidget() == nullptr && QThread::currentThread()->loopLevel() <= 1;
}

void HandOverReceiver::AcceptWaiting() {
  for (int taken = 0; taken < kAcceptsPerTurn;) {
    const int connection = handOver_.Accept();
    if (connection >= 0) {
      if (connections_.size() >= kMaxConnections) Close(connections_.front());
      Watch(connection);
      ++taken;
      continue;
    }
    if (connection != os::SocketFileHandOver::kNoDescriptor) return;
    // Out of descriptors: the oldest connection still silent gives its own up; with none left,
    // the listening socket rests a moment.
    if (!connections_.empty()) {
      Close(connections_.front());
      continue;
    }
    listener_->setEnabled(false);
    rest_.start();
    return;
  }
}

void HandOverReceiver::Close(QSocketNotifier* connection) {
  connections_.erase(std::remove(connections_.begin(), connections_.end(), connection),
                     connections_.end());
  connection->setEnabled(false);
  ::close(static_cast<int>(connection->socket()));
  connection->deleteLater();
}

void HandOverReceiver::Watch(int connection) {
  auto* notifier = new QSocketNotifier(connection, QSocketNotifier::Read, this);
  connections_.push_back(notifier);
  const auto read = [this, notifier, connection] {
    if (!notifier->isEnabled()) return;
    std::string file;
    switch (os::SocketFileHandOver::Read(connection, file)) {
      case os::SocketFileHandOver::Request::Incomplete:
        return;
      case os::SocketFileHandOver::Request::Taken:
        waiting_.push_back(std::move(file));
        if (!idleCheck_.isActive()) idleCheck_.start();
        break;
      case os::SocketFileHandOver::Request::Refused:
        break;
    }
    Close(notifier);
  };
  connect(notifier, &QSocketNotifier::activated, this, read);
  QTimer::singleShot(kRequestTimeoutMs, notifier, [this, notifier] {
    if (notifier->isEnabled()) Close(notifier);
  });
  // The request usually came with the connection.
  read();
}

void HandOverReceiver::OpenNext() {
  if (waiting_.empty()) {
    idleCheck_.stop();
    return;
  }
  if (opening_ || !Idle()) return;
  const std::string file = std::move(waiting_.front());
  waiting_.pop_front();
  opening_ = true;
  struct Done {
    bool& opening;
    ~Done() { opening = false; }
  } done{opening_};
  open_(file);
}

}  // namespace desktop
