// The windows repaint in the middle of a long command (an Open or a Save of a large file): the
// events that only paint are handled, while input stays queued and the program's own messages
// wait in the held message pump, so nothing else runs until the command ends. A window closed
// meanwhile closes after the command.
#pragma once

#include "desktop/message_pump.h"
#include "platform/ui/screen.h"

namespace desktop {

class QtScreenUpdater : public ui::ScreenUpdater {
 public:
  // The pump to hold while updating; none before the windows run.
  void SetPump(MessagePump* pump) { pump_ = pump; }
  void Update() override;
  // True while Update handles events: a close that arrives then must wait for the command.
  static bool Updating() { return updating_; }

 private:
  MessagePump* pump_ = nullptr;
  static bool updating_;
};

}  // namespace desktop
