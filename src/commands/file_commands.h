// "開く..." and "保存...". Open reads a 16-bit WAV file whole into memory and switches to file
// editing; the file is checked whole before anything is replaced, so a refused file leaves the
// one loaded before, and its settings, as they were. Save writes the generated block or the
// edited file data. Open sets the channel and interval groups, and a new selection runs the
// group's click handler as a user's choice would (through the main window's wiring).
#pragma once

#include <chrono>
#include <string>

#include "commands/block_loading.h"
#include "commands/main_settings.h"
#include "platform/audio/wave_format.h"
#include "platform/ui/control.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "platform/ui/screen.h"
#include "state/app_state.h"

namespace commands {

class FileCommands {
 public:
  struct Controls {
    ui::RadioGroup& interval;  // RadioGroup1: set to "100 msec" and locked by Open
    ui::RadioGroup& channels;  // RadioGroup2: the file's channels, locked
    ui::TrackBar& second;      // TrackBar1: the file's seconds
    ui::StatusBar& status;     // panel 1: progress; panel 2: the file's format
    ui::Memo& log;
  };
  struct Services {
    ui::MessageBoxService& boxes;
    ui::FileDialogService& files;
    ui::ScreenUpdater& screen;  // repaints the windows in the middle of a long Open or Save
  };
  // `window` (the main window) titles the refusal boxes.
  FileCommands(AppState& app, const MainSettings& settings, const Controls& controls,
               const Services& services, const ui::Form& window, BlockLoading& blockLoading)
      : app_(app),
        settings_(settings),
        controls_(controls),
        services_(services),
        window_(window),
        blockLoading_(blockLoading) {}

  // "開く...": the dialog, then OpenWaveFile.
  void Open();
  // What Open does with the file its dialog gives; also for a file named on the command line or
  // dropped on a window. `path` is UTF-8, as given.
  void OpenWaveFile(const std::string& path);
  // "保存...".
  void Save();

  // How long an Open or a Save runs before status panel 1 shows its progress (tests lower it).
  std::chrono::milliseconds progressDelay{500};

 private:
  // A failed chunk walk shows its code in a box ("MMIO エラー").
  void ReportMmioError(audio::MMRESULT code);

  AppState& app_;
  const MainSettings& settings_;
  Controls controls_;
  Services services_;
  const ui::Form& window_;
  BlockLoading& blockLoading_;
};

}  // namespace commands
