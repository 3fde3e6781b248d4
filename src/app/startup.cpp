#include "app/startup.h"

#include <exception>

Windows::Windows(AppState& app, Services& services)
    : form2(app, services.boxes), form1(app, services, form2) {
  form1.FormCreate();
  form2.FormCreate();
  for (ui::Form* form : {static_cast<ui::Form*>(&form1), static_cast<ui::Form*>(&form2)}) {
    form->OnFileDropped = [this](const std::string& path) { form1.files.OpenWaveFile(path); };
  }
}

int RunSonoquill(Services& services, InstanceLock& lock, Frontend& frontend,
                 const std::optional<std::string>& file) {
  if (!lock.TryAcquire()) {
    services.boxes.Show("すでに起動しています。", "Sonoquill", ui::MB_ICONSTOP);
    return 0;
  }
  try {
    AppState app;
    Windows windows(app, services);
    TForm1& form1 = windows.form1;
    frontend.Run(form1, windows.form2, [&] {
      if (file) form1.files.OpenWaveFile(*file);
    });
    // Closing the window does not stop playback, but the device plays from the main window's
    // buffers, so it ends here, before they go.
    form1.playback.EndWithProgram();
  } catch (const std::exception& e) {
    frontend.ShowException(e.what());
  }
  lock.Release();
  return 0;
}
