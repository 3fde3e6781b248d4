// The track bar that chooses a second of the opened file, and "決定", which copies that second
// into the block and draws it into both windows' pictures.
#pragma once

#include "commands/generated_views.h"
#include "commands/main_settings.h"
#include "editor/segment_editor.h"
#include "platform/os/second_core.h"
#include "platform/ui/control.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "state/app_state.h"

namespace commands {

class BlockLoading {
 public:
  struct Controls {
    ui::Label& position;  // Label3: "再生位置 N秒"
    ui::Memo& log;
  };
  // `window` titles the box that asks after a fault.
  BlockLoading(AppState& app, const MainSettings& settings, const Controls& controls,
               ui::MessageBoxService& boxes, const ui::Form& window, SegmentEditor& left,
               SegmentEditor& right, GeneratedViews& views)
      : app_(app),
        settings_(settings),
        controls_(controls),
        boxes_(boxes),
        window_(window),
        left_(left),
        right_(right),
        views_(views) {}

  // Label3 names the chosen second; nothing is loaded.
  void ShowChosenSecond();
  // "決定": does nothing without an opened file.
  void Load();
  // Segment k of the block into picture k of the main window; in stereo, the right channel's
  // into the right-channel window's too.
  void RenderSegmentMono(int k);
  void RenderSegmentStereo(int k);
  // Both channels' ten pictures, the right channel's on `core`.
  void RenderBothChannelsAtOnce(os::SecondCore& core);

 private:
  // The chosen second into both copies of the block. False when the user chose to abort after a
  // fault.
  bool CopyChosenSecond();

  AppState& app_;
  const MainSettings& settings_;
  Controls controls_;
  ui::MessageBoxService& boxes_;
  const ui::Form& window_;
  SegmentEditor& left_;
  SegmentEditor& right_;
  GeneratedViews& views_;
};

}  // namespace commands
