/*
 * Shows how far an Open or Save has got as a percentage in status panel 1, but only once `delay`
 * has passed, at most once per kRepaintInterval before 100%, and puts back panel 1's earlier text
 * on destruction.
 */
#include "commands/file_progress.h"

#include <utility>

namespace commands {

FileProgress::FileProgress(ui::StatusBar& status, ui::ScreenUpdater& screen, std::string label,
                           std::chrono::milliseconds delay)
    : status_(status),
      screen_(screen),
      label_(std::move(label)),
      delay_(delay),
      before_(status.PanelText(1)) {}

FileProgress::~FileProgress() {
  // percent_ stays -1 until Report shows something, so a short job leaves panel 1 untouched.
  if (percent_ >= 0) status_.SetPanelText(1, before_);
}

void FileProgress::Report(std::uint64_t done, std::uint64_t total) {
  const Clock::time_point now = Clock::now();
  if (now - start_ < delay_) return;
  // Integer percentage: 300 of 1200 gives 25. A zero total counts as finished.
  const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
  if (percent == percent_) return;
  // After the first showing, 100 is let through at once, but smaller changes wait out the repaint
  // interval.
  if (percent_ >= 0 && percent < 100 && now - shownAt_ < kRepaintInterval) return;
  percent_ = percent;
  shownAt_ = now;
  status_.SetPanelText(1, label_ + " " + std::to_string(percent) + "%");
  screen_.Update();
}

}  // namespace commands
