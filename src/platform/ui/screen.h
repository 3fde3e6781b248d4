// Keeping the screen current while a long command runs on the user-interface thread.
#pragma once

namespace ui {

class ScreenUpdater {
 public:
  virtual ~ScreenUpdater() = default;
  // The windows repaint what needs it. Input and posted messages wait until the command ends:
  // nothing else runs in the middle of a command.
  virtual void Update() = 0;
};

}  // namespace ui
