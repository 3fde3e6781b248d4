// The generated-waveform views under both canvases, redrawn from the block whenever it is made or
// replaced: by Generate, "決定", New, "Rch" and at start-up.
#pragma once

#include "commands/main_settings.h"
#include "platform/ui/image.h"
#include "state/app_state.h"

namespace commands {

class GeneratedViews {
 public:
  GeneratedViews(const AppState& app, const MainSettings& settings, ui::Image& mainView,
                 ui::Image& rightView)
      : app_(app), settings_(settings), mainView_(mainView), rightView_(rightView) {}

  // Redraws the main window's view from copy `copy` of the block, or in stereo both windows'
  // views from its two channels.
  void DrawGeneratedView(int copy, bool stereo);

 private:
  const AppState& app_;
  const MainSettings& settings_;
  ui::Image& mainView_;   // Image2 of the main window
  ui::Image& rightView_;  // Image2 of the right-channel window
};

}  // namespace commands
