#include "app/startup.h"

#include <exception>
#include <iostream>

Windows::Windows(AppState& app, Services& services)
    : form2(app, services.boxes), form1(app, services, form2) {
  form1.FormCreate();
  form2.FormCreate();
  for (ui::Form* form : {static_cast<ui::Form*>(&form1), static_cast<ui::Form*>(&form2)}) {
    form->OnFileDropped = [this](const std::string& path) { form1.files.OpenWaveFile(path); };
  }
}

int RunSonoquill(Services& services, InstanceLock& lock, FileHandOver& handOver, Frontend& frontend,
                 const std::optional<std::string>& file) {
  if (!lock.TryAcquire()) {
    if (!file) {
      services.boxes.Show("すでに起動しています。", "Sonoquill", ui::MB_ICONSTOP);
      return 0;
    }
    // "Open with" from a file manager while the program runs: the running program opens it.
    if (handOver.Send(*file)) return 0;
    std::cerr << "Sonoquill: 起動中の Sonoquill から応答がないため、ファイルを渡せませんでした: "
              << *file << "\n";
    return 1;
  }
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
    frontend.ShowException(e.what());
  }
  handOver.StopListening();
  lock.Release();
  return 0;
}
