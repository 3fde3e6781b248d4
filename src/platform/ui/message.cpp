/*
 * Queues messages in order and hands each one to its target's WndProc.
 */
#include "platform/ui/message.h"

namespace ui {

void MessageQueue::Post(const Message& m) {
  queue_.push_back(m);
  if (OnPosted) OnPosted();
}

void MessageQueue::DispatchAll() {
  while (!queue_.empty()) {
    const Message m = queue_.front();
    // The message is popped before dispatch, so messages that a WndProc posts run in this same
    // loop.
    queue_.pop_front();
    if (m.target != nullptr) m.target->WndProc(m);
  }
}

}  // namespace ui
