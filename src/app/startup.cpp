/*
 * Runs one start of the program. The single-instance lock decides first: a start that cannot take
 * it either shows a box or hands its file to the running instance and ends. A start that takes it
 * listens for hand-overs, builds the two windows and gives them to the front-end's message loop.
 * When the loop returns it ends playback, stops listening and releases the lock, in that order.
 * RefusedFolderLine turns the lock's folder problem into the stderr line.
 */
#include "app/startup.h"

#include <cstring>
#include <exception>
#include <iostream>

#include "words/tr.h"

using words::Format;
using words::Tr;

namespace {

// Why the lock's folder was not used, in the user's words.
std::string RefusedFolderReason(const os::RuntimeFolderProblem& problem) {
  using Kind = os::RuntimeFolderProblem::Kind;
  // Kind::System breaks out, and so does any kind not listed, so both end in the plain system text
  // of the saved error code.
  switch (problem.kind) {
    case Kind::CannotMake:
      return Format(Tr("作れません (%s)"), std::strerror(problem.error));
    case Kind::SymbolicLink:
      return Tr("シンボリックリンクです");
    case Kind::NotAFolder:
      return Tr("フォルダーではありません");
    case Kind::Replaced:
      return Tr("調べている間に差し替えられました");
    case Kind::NotOwner:
      return Format(Tr("持ち主がこのユーザーではありません (uid %u)"), problem.owner);
    case Kind::WrongMode:
      return Format(Tr("モードが 0700 ではありません (0%o)"), problem.mode);
    case Kind::System:
      break;
  }
  return std::strerror(problem.error);
}

}  // namespace

std::string RefusedFolderLine(const os::RuntimeFolderProblem& problem) {
  return Format(Tr("Sonoquill: %s は使いません: %s。二重起動を防がずに起動します。"),
                problem.folder.c_str(), RefusedFolderReason(problem).c_str());
}

// The members are built in declaration order, form2 before form1, so form2 already exists when
// form1 takes a reference to it.
Windows::Windows(AppState& app, Services& services)
    : form2(app, services.boxes), form1(app, services, form2) {
  // The main window is created first; the right-channel window's FormCreate runs only after it.
  form1.FormCreate();
  form2.FormCreate();
  for (ui::Form* form : {static_cast<ui::Form*>(&form1), static_cast<ui::Form*>(&form2)}) {
    // A drop on either window goes to the main window's file command, so a file dropped on the
    // right-channel window also opens through the main window.
    form->OnFileDropped = [this](const std::string& path) { form1.files.OpenWaveFile(path); };
  }
}

int RunSonoquill(Services& services, InstanceLock& lock, FileHandOver& handOver, Frontend& frontend,
                 const std::optional<std::string>& file) {
  // When another process holds the lock, there are three outcomes: with no file, a box and exit 0;
  // with a file that the running instance accepts, exit 0 with no box; with a file it does not
  // take, a line on stderr and exit 1.
  if (!lock.TryAcquire()) {
    if (!file) {
      services.boxes.Show(Tr("すでに起動しています。"), "Sonoquill", ui::MB_ICONSTOP);
      return 0;
    }
    // "Open with" from a file manager while the program runs: the running program opens it.
    if (handOver.Send(*file)) return 0;
    std::cerr << Format(Tr("Sonoquill: 起動中の Sonoquill から応答がないため、ファイルを渡せ"
                           "ませんでした: %s"),
                        file->c_str())
              << "\n";
    return 1;
  }
  // A refused lock folder does not stop the start; it is only reported on stderr.
  if (const auto refused = lock.RefusedFolder()) std::cerr << RefusedFolderLine(*refused) << "\n";
  // Listening starts only after this process holds the lock.
  handOver.Listen();
  try {
    AppState app;
    Windows windows(app, services);
    TForm1& form1 = windows.form1;
    frontend.Run(
        form1, windows.form2,
        [&] {
          if (file) form1.files.OpenWaveFile(*file);
        },
        [&form1](const std::string& handed) {
          form1.BringToFront();
          form1.files.OpenWaveFile(handed);
        });
    // Closing the window does not stop playback, but the device plays from the main window's
    // buffers, so it ends here, before they go.
    form1.playback.EndWithProgram();
  } catch (const std::exception& e) {
    // An escaped exception skips EndWithProgram, but the AppState and the windows are already
    // destroyed here, because they live inside the try block.
    frontend.ShowException(e.what());
  }
  // Both steps below run on a normal end and after an exception alike, so the lock is always
  // released before the exit code 0.
  handOver.StopListening();
  lock.Release();
  return 0;
}
