// "生成": the ten pictures of each channel turned into the one-second block, written back into an
// opened file's data, and the views redrawn.
#pragma once

#include "commands/generated_views.h"
#include "commands/main_settings.h"
#include "commands/playback.h"
#include "editor/segment_editor.h"
#include "platform/ui/control.h"
#include "state/app_state.h"

namespace commands {

class Generate {
 public:
  struct Controls {
    ui::StatusBar& status;       // the main window's: progress in panel 0, the state in panel 1
    ui::StatusBar& rightStatus;  // the right-channel window's: progress in stereo
    ui::Memo& log;
  };
  Generate(AppState& app, const MainSettings& settings, const Playback& playback,
           const Controls& controls, const SegmentEditor& left, const SegmentEditor& right,
           GeneratedViews& views)
      : app_(app),
        settings_(settings),
        playback_(playback),
        controls_(controls),
        left_(left),
        right_(right),
        views_(views) {}

  // Refused while playback runs, which reads the block.
  void Run();
  // The main window's pictures into the block; the right channel's too in stereo.
  void SynthesizeMono();
  void SynthesizeStereo();

 private:
  // What follows the pictures in both layouts: the first tenth repeated in the "10 msec"
  // interval, the second copy made equal to the first, and the write-back into a loaded file.
  void FinishBlock(int channels);
  void WriteBackBlock();

  AppState& app_;
  const MainSettings& settings_;
  const Playback& playback_;
  Controls controls_;
  const SegmentEditor& left_;
  const SegmentEditor& right_;
  GeneratedViews& views_;
};

}  // namespace commands
