/*
 * Handles the interval, channel and "Rch" settings and "新規作成". Each setting change clears the
 * block samples, and New resets the settings, pictures and selection to their starting values.
 */
#include "commands/setting_commands.h"

#include "words/tr.h"

using words::Tr;

namespace commands {

namespace {

// Tells the user that the generated data is gone and must be generated again before playing.
void LogBlockCleared(ui::Memo& log) {
  log.Add(Tr("生成した波形データは初期化されました。"));
  log.Add(Tr("再生を行う場合は再度生成を実行して下さい。"));
}

}  // namespace

void SettingCommands::IntervalChanged() {
  // Playback stops before the block it plays from is cleared. Stop does nothing while idle.
  playback_.Stop();
  ClearBlockSamples(app_);
  left_.SetTimeLabels();
  right_.SetTimeLabels();
  LogBlockCleared(controls_.log);
}

void SettingCommands::ChannelsChanged() {
  ClearBlockSamples(app_);
  // The cleared notice appears only while LoadedDataBytes is 0.
  if (app_.LoadedDataBytes == 0) LogBlockCleared(controls_.log);
  if (settings_.ChannelCount() == 2) {
    ShowRightChannel();
  } else {
    rightWindow_.Close();
  }
}

void SettingCommands::ShowRightChannel() {
  // "Rch" in mono only leaves a note in the memo.
  if (settings_.ChannelCount() != 2) {
    controls_.log.Add(std::string(Tr("ステレオ選択時のみ有効です。")) + "\r\n");
    return;
  }
  views_.DrawGeneratedView(0, true);
  rightWindow_.Show();
  rightWindow_.BringToFront();
}

void SettingCommands::New() {
  const int answer =
      boxes_.Show(Tr("新規作成を行うと現在編集中のデータは初期化されます。よろしいですか？"),
                  window_.Caption(), ui::MB_YESNO | ui::MB_ICONINFORMATION);
  if (answer != ui::IDYES) return;

  app_.SampleRate = kDefaultSampleRate;
  // Each new selection runs its group's handler (IntervalChanged, ChannelsChanged).
  controls_.interval.SetItemIndex(1);
  controls_.channels.SetItemIndex(0);
  // The track bar range shrinks to the single position 0 before the chosen second is shown.
  controls_.second.SetMax(0);
  controls_.second.SetPosition(0);
  blockLoading_.ShowChosenSecond();
  ClearBlockSamples(app_);

  RebuildPictures(left_, right_);
  views_.DrawGeneratedView(0, settings_.ChannelCount() == 2);

  controls_.interval.SetEnabled(true);
  controls_.channels.SetEnabled(true);
  controls_.interval.Repaint();
  controls_.channels.Repaint();
  left_.RepaintThumbnails();
  right_.RepaintThumbnails();

  app_.SelectedSegment = 0;
  app_.SelectedSegmentR = 0;
  app_.LoadedDataBytes = 0;
  app_.CurrentBlock = 0;
  // Panel 2 holds the opened file's format, so it is emptied.
  controls_.status.SetPanelText(2, "");
  left_.PicturesChanged();
  right_.PicturesChanged();
  controls_.log.Add(std::string(Tr("新規作成しました。")) + "\r\n");
}

}  // namespace commands
