// The platform services a running program is given: the front-end provides real ones, tests
// provide scripted and simulated ones.
#pragma once

#include "platform/audio/instrument_host.h"
#include "platform/audio/wave_out.h"
#include "platform/os/os_services.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/message.h"
#include "platform/ui/screen.h"

struct Services {
  ui::MessageBoxService& boxes;
  ui::FileDialogService& files;
  // The small dialogs that ask which of a few answers (the frame size of a wavetable).
  ui::ChoiceDialogService& choices;
  audio::WaveOutDevice& waveOut;
  // The output stream and the MIDI input the instrument plays on.
  audio::InstrumentHost& instrumentHost;
  os::VersionQuery& version;
  os::ProgramLauncher& launcher;
  ui::MessageQueue& queue;
  // Posts to the main window from any thread (the sound device's completions).
  ui::MessagePoster& mainWindowPoster;
  // Repaints the windows in the middle of a long Open or Save.
  ui::ScreenUpdater& screen;
};
