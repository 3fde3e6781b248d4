#include "desktop/hand_over_receiver.h"

#include <unistd.h>

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <memory>

#include "desktop/screen_updater.h"

namespace desktop {
namespace {

// A second start sends its request as soon as it has connected; one that has not within this
// time has gone astray, and its connection is closed.
constexpr int kRequestTimeoutMs = 5000;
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
  // Whatever loop runs the events (the main one, a box's or a dialog's, a long command's
  // repaints), the timer fires in it; the file opens at the first look that finds the program
  // idle.
  idleCheck_.setInterval(kIdleCheckMs);
  connect(&idleCheck_, &QTimer::timeout, this, [this] { OpenNext(); });
}

HandOverReceiver::~HandOverReceiver() {
  // The connections' notifiers are children and go with this object; the descriptors of those
  // still open are closed here (a closed one's notifier is disabled).
  for (QSocketNotifier* connection : findChildren<QSocketNotifier*>()) {
    if (connection == listener_ || !connection->isEnabled()) continue;
    connection->setEnabled(false);
    ::close(static_cast<int>(connection->socket()));
  }
}

bool HandOverReceiver::Idle() {
  return !QtScreenUpdater::Updating() && QApplication::activeModalWidget() == nullptr &&
         QApplication::activePopupWidget() == nullptr && QThread::currentThread()->loopLevel() <= 1;
}

void HandOverReceiver::AcceptWaiting() {
  for (int connection = handOver_.Accept(); connection >= 0; connection = handOver_.Accept()) {
    Watch(connection);
  }
}

void HandOverReceiver::Watch(int connection) {
  auto* notifier = new QSocketNotifier(connection, QSocketNotifier::Read, this);
  const auto close = [notifier, connection] {
    notifier->setEnabled(false);
    ::close(connection);
    notifier->deleteLater();
  };
  const auto read = [this, notifier, connection, close] {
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
    close();
  };
  connect(notifier, &QSocketNotifier::activated, this, read);
  QTimer::singleShot(kRequestTimeoutMs, notifier, [notifier, close] {
    if (notifier->isEnabled()) close();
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
