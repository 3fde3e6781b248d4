// The interval setting "間隔", the channel setting "チャンネル", "Rch" and "新規作成" (New).
// New assigns new selections to both groups, and a new selection runs the group's click handler
// as a user's choice would: the main window's wiring brings it back here, to IntervalChanged and
// ChannelsChanged.
#pragma once

#include "commands/block_loading.h"
#include "commands/generated_views.h"
#include "commands/main_settings.h"
#include "commands/playback.h"
#include "editor/segment_editor.h"
#include "platform/ui/control.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "state/app_state.h"

namespace commands {

class SettingCommands {
 public:
  struct Controls {
    ui::RadioGroup& interval;  // RadioGroup1
    ui::RadioGroup& channels;  // RadioGroup2
    ui::TrackBar& second;      // TrackBar1
    ui::StatusBar& status;     // panel 2: the opened file's format
    ui::Memo& log;
  };
  // `window` is the main window (its caption titles New's question); `rightWindow` is shown and
  // hidden with the channel setting.
  SettingCommands(AppState& app, const MainSettings& settings, const Controls& controls,
                  ui::MessageBoxService& boxes, const ui::Form& window, ui::Form& rightWindow,
                  SegmentEditor& left, SegmentEditor& right, GeneratedViews& views,
                  Playback& playback, BlockLoading& blockLoading)
      : app_(app),
        settings_(settings),
        controls_(controls),
        boxes_(boxes),
        window_(window),
        rightWindow_(rightWindow),
        left_(left),
        right_(right),
        views_(views),
        playback_(playback),
        blockLoading_(blockLoading) {}

  // The interval now chosen: playback stops, the block is cleared, the time labels follow.
  void IntervalChanged();
  // The channel count now chosen: the block is cleared, the right-channel window shown or hidden.
  void ChannelsChanged();
  // "Rch": in stereo, the views drawn and the right-channel window brought to the front.
  void ShowRightChannel();
  // "新規作成": asks, then starts afresh in drawing mode.
  void New();

 private:
  AppState& app_;
  const MainSettings& settings_;
  Controls controls_;
  ui::MessageBoxService& boxes_;
  const ui::Form& window_;
  ui::Form& rightWindow_;
  SegmentEditor& left_;
  SegmentEditor& right_;
  GeneratedViews& views_;
  Playback& playback_;
  BlockLoading& blockLoading_;
};

}  // namespace commands
