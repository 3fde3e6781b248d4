// Message boxes and file dialogs on screen. Both open over the active window of the program, or
// over the main window when none is active (a virtual display without a window manager).
#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/dialogs.h"

namespace desktop {

class DialogParent {
 public:
  void SetFallback(QWidget* window) { fallback_ = window; }
  QWidget* Get() const;

 private:
  QPointer<QWidget> fallback_;
};

// Icons from the MB_ICON flags, OK or Yes/No from the button flags.
//
// For process tests on a display nobody can answer, SONOQUILL_TEST_AUTOCLOSE_BOXES=<ms> makes
// every box answer itself with its default button (OK, or Yes) after that many milliseconds.
// The box is still shown, and each one is also written to stderr with the answer it got, so a
// test sees exactly what a user would have seen.
// The choice dialogs are boxes too: a question box with a button for each answer and
// "キャンセル", which the test setting above answers with "キャンセル".
class QtMessageBoxService : public ui::MessageBoxService, public ui::ChoiceDialogService {
 public:
  // `ownTitleBar`: whether boxes wear the windows' title bar of ours (see title_bar_frame.h);
  // by default where the windows do.
  explicit QtMessageBoxService(std::optional<int> autoAnswerAfterMs = std::nullopt,
                               std::optional<bool> ownTitleBar = std::nullopt);
  static std::optional<int> AutoAnswerFromEnvironment();

  int Show(const std::string& text, const std::string& title, unsigned flags) override;
  std::optional<int> Choose(const std::string& text, const std::string& title,
                            const std::vector<std::string>& choices) override;
  DialogParent& Parent() { return parent_; }
  // While `wakeFd` is set (not -1), a box closes, with the cautious answer, when it becomes
  // readable: the session-end signal's wake-up, for boxes shown while no message pump runs.
  void CloseOnSessionEnd(int wakeFd) { sessionEndFd_ = wakeFd; }

 private:
  std::optional<int> autoAnswerAfterMs_;
  std::optional<bool> ownTitleBar_;
  int sessionEndFd_ = -1;
  DialogParent parent_;
};

// Qt's own dialogs (never the desktop's), so they look and behave alike everywhere. Paths are
// the bytes of the file system's names. A path longer than the 259 bytes the program's name
// buffer holds is refused with a message and the dialog stays open.
class QtFileDialogService : public ui::FileDialogService {
 public:
  std::optional<std::string> AskOpen(const ui::FileDialogOptions& options) override;
  ui::SaveDialogResult AskSave(const ui::FileDialogOptions& options) override;
  DialogParent& Parent() { return parent_; }

 private:
  DialogParent parent_;
};

}  // namespace desktop
