// Sonoquill on the Linux desktop: the Qt windows, the PortAudio output stream and the Linux
// stand-ins for the system services, handed to the program's start-up sequence.
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "cli/command_line.h"
#include "cli/conversions.h"
#include "desktop/program_language.h"
#include "desktop/qt_dialogs.h"
#include "desktop/qt_frontend.h"
#include "desktop/screen_updater.h"
#include "desktop/sonoquill_application.h"
#include "desktop/startup_probe.h"
#include "platform/os/cross_thread_poster.h"
#include "platform/os/detached_launcher.h"
#include "platform/os/flock_instance_lock.h"
#include "platform/os/linux_version_query.h"
#include "platform/os/session_end_signal.h"
#include "platform/os/socket_file_hand_over.h"
#include "sound/output_stream.h"
#include "sound/stream_instrument_host.h"
#include "sound/stream_wave_out.h"
#include "state/version.h"

namespace {

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

int main(int argc, char** argv) {
  // The options that answer at once and the conversions need neither a display nor the
  // single-instance lock.
  using cli::CommandLine;
  const CommandLine line = cli::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (line.action) {
    case CommandLine::Action::PrintVersion:
      std::cout << ProgramVersionText() << "\n";
      return 0;
    case CommandLine::Action::PrintUsage:
      std::cout << cli::UsageText();
      return 0;
    case CommandLine::Action::UsageError:
      std::cerr << "sonoquill: " << line.problem << "\n" << cli::UsageText();
      return 2;
    case CommandLine::Action::Draw:
    case CommandLine::Action::Render:
    case CommandLine::Action::Wavetable:
    case CommandLine::Action::Play:
    case CommandLine::Action::FromWavetable:
      return cli::RunConversion(line, std::cerr);
    case CommandLine::Action::Run:
      break;
  }
  for (const std::string& ignored : line.ignoredFiles) {
    std::cerr << "sonoquill: opens one file at a time; " << ignored << " is not opened\n";
  }

  // Qt aborts when it finds no display; say what is missing instead.
  if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY") && !IsSet("QT_QPA_PLATFORM")) {
    std::cerr << "Sonoquill: no display to open a window on: neither DISPLAY nor "
                 "WAYLAND_DISPLAY is set. Start it from a desktop session, or under a virtual "
                 "display (xvfb-run -a sonoquill).\n";
    return 1;
  }
  try {
    ui::MessageQueue queue;
    os::CrossThreadPoster mainWindowPoster(
        queue, {ui::MM_WOM_DONE, ui::WM_QUERYENDSESSION, ui::WM_APP_INSTRUMENT_WAKE});
    os::InstallSessionEndSignal(mainWindowPoster);
    // The handler must be gone before the poster it posts through, on every way out.
    struct SignalScope {
      ~SignalScope() { os::RemoveSessionEndSignal(); }
    } signalScope;

    // Qt is given the program's name alone: every argument has been read above, and a file named
    // like one of Qt's own options must not change how Qt runs.
    int qtArgc = 1;
    desktop::SonoquillApplication application(qtArgc, argv, desktop::UseProgramLanguage(std::cerr));
    desktop::StartupProbe startupProbe(application);
    desktop::QtMessageBoxService boxes(desktop::QtMessageBoxService::AutoAnswerFromEnvironment());
    desktop::QtFileDialogService files;
    // One output stream for the run: the loop plays on it, and so does the instrument.
    sound::OutputStream stream;
    sound::StreamWaveOut waveOut(stream);
    sound::StreamInstrumentHost instrumentHost(stream, &mainWindowPoster);
    os::LinuxVersionQuery version;
    os::DetachedLauncher launcher;
    desktop::QtScreenUpdater screen;
    Services services{boxes,   files,    boxes, waveOut,          instrumentHost,
                      version, launcher, queue, mainWindowPoster, screen};
    os::FlockInstanceLock lock;
    os::SocketFileHandOver handOver;
    desktop::QtFrontend frontend(application, queue, mainWindowPoster, boxes, files, screen,
                                 handOver);

    const int code = RunSonoquill(services, lock, handOver, frontend, line.file);
    // Qt 6.4's Wayland plug-in now and then waits for ever on its event thread while it tears
    // down its connection, and a program that never ends keeps its instance lock. By now the
    // windows are closed, the sound device is stopped and the lock is released: end here.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
      std::cout.flush();
      std::cerr.flush();
      std::_Exit(code);
    }
    return code;
  } catch (const std::exception& e) {
    std::cerr << "Sonoquill: " << e.what() << "\n";
    return 1;
  }
}
