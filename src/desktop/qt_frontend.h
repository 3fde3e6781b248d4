// The desktop front-end of the start-up sequence: builds the windows of the forms, shows the
// main window (the right-channel window and the window "鍵盤" wait until the program shows them)
// and runs the Qt event loop until the main window closes, taking the files second starts hand over
// meanwhile.
#pragma once

#include "app/startup.h"
#include "desktop/qt_dialogs.h"
#include "desktop/screen_updater.h"
#include "desktop/sonoquill_application.h"
#include "platform/os/cross_thread_poster.h"
#include "platform/os/socket_file_hand_over.h"

namespace desktop {

class QtFrontend : public Frontend {
 public:
  QtFrontend(SonoquillApplication& application, ui::MessageQueue& queue,
             os::CrossThreadPoster& mainWindowPoster, QtMessageBoxService& boxes,
             QtFileDialogService& files, QtScreenUpdater& screen, os::SocketFileHandOver& handOver);
  void Run(TForm1& form1, TForm2& form2, const std::function<void()>& started,
           const std::function<void(const std::string&)>& handedOver) override;
  void ShowException(const std::string& what) override;

 private:
  SonoquillApplication& application_;
  ui::MessageQueue& queue_;
  os::CrossThreadPoster& poster_;
  QtMessageBoxService& boxes_;
  QtFileDialogService& files_;
  QtScreenUpdater& screen_;
  os::SocketFileHandOver& handOver_;
};

}  // namespace desktop
