// Looping double-buffered playback of the block: "再生" opens the default wave-out device and
// queues two one-second buffers, each completion refills its buffer from the block and queues it
// again, "停止" resets and closes the device.
#pragma once

#include <array>

#include "commands/main_settings.h"
#include "platform/audio/wave_out.h"
#include "platform/ui/control.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/message.h"
#include "state/app_state.h"

namespace commands {

// What playback keeps between its handlers: the format it opened the device with, the two buffer
// headers and buffers, and the device handle.
struct PlaybackState {
  audio::WaveFormatEx PlaybackFormat;
  std::array<audio::WaveHdr, 2> PlaybackHeaders{};
  std::array<BlockCopy, 2> PlaybackBuffers{};
  audio::HWaveOut WaveOutHandle = 0;
};

class Playback {
 public:
  struct Controls {
    ui::Button& play;  // "再生": disabled while playback runs
    ui::Memo& log;
  };
  Playback(const AppState& app, const MainSettings& settings, const Controls& controls,
           ui::MessageBoxService& boxes, audio::WaveOutDevice& device,
           ui::MessagePoster& completions)
      : app_(app),
        settings_(settings),
        controls_(controls),
        boxes_(boxes),
        device_(device),
        completions_(completions) {}

  // Whether the loop plays: from a successful "再生" until "停止". Every command that depends on it
  // asks here.
  bool IsPlaying() const { return playing_; }

  void Play();
  // Does nothing while idle.
  void Stop();
  // A buffer has been played: the first one found done is refilled and queued again.
  void OnWaveOutDone();
  void RefillPlaybackBuffer(int i);
  // A non-zero result: the system's text in a box, and "再生" usable again.
  void ReportWaveOutError(audio::MMRESULT code);
  // The program ends while playing: the device stops before the buffers it plays from go.
  void EndWithProgram();

  PlaybackState state;

 private:
  const AppState& app_;
  const MainSettings& settings_;
  Controls controls_;
  ui::MessageBoxService& boxes_;
  audio::WaveOutDevice& device_;
  ui::MessagePoster& completions_;  // the device posts its completions to the main window
  bool playing_ = false;
};

}  // namespace commands
