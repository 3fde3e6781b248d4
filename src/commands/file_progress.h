// How far a long Open or Save has got: status panel 1 shows it ("保存中... 42%") once the work has
// run for a while, and the windows repaint between the pieces of the file, a few times a second
// (a repaint costs a few milliseconds: one for every piece would slow a large file down). When
// the work ends, panel 1 shows again what it showed before.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/ui/control.h"
#include "platform/ui/screen.h"
#include "wavefile/file_result.h"

namespace commands {

class FileProgress {
 public:
  // `delay` is how long the work runs before its progress shows.
  FileProgress(ui::StatusBar& status, ui::ScreenUpdater& screen, std::string label,
               std::chrono::milliseconds delay);
  ~FileProgress();
  FileProgress(const FileProgress&) = delete;
  FileProgress& operator=(const FileProgress&) = delete;

  wavefile::Progress Callback() {
    return [this](std::uint64_t done, std::uint64_t total) { Report(done, total); };
  }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kRepaintInterval{80};

  void Report(std::uint64_t done, std::uint64_t total);

  ui::StatusBar& status_;
  ui::ScreenUpdater& screen_;
  std::string label_;
  std::chrono::milliseconds delay_;
  std::string before_;
  Clock::time_point start_ = Clock::now();
  Clock::time_point shownAt_;
  int percent_ = -1;  // none shown yet
};

}  // namespace commands
