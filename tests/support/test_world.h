// The whole program on the control model: state, both windows, scripted dialogs, the simulated
// sound device and recording OS services, started the way the program starts.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "app/startup.h"
#include "support/scripted_dialogs.h"
#include "support/simulated_instrument_host.h"
#include "support/simulated_wave_out.h"

class FixedVersion : public os::VersionQuery {
 public:
  std::optional<os::OsVersion> version;
  std::optional<os::OsVersion> Query() override { return version; }
};

class CountingScreen : public ui::ScreenUpdater {
 public:
  int updates = 0;
  // What a test lets happen while the windows repaint, for example the front-end's own update.
  std::function<void()> during;
  void Update() override {
    ++updates;
    if (during) during();
  }
};

class RecordingLauncher : public os::ProgramLauncher {
 public:
  std::vector<std::string> started;
  void Start(const std::string& program) override { started.push_back(program); }
};

// The file hand-over as the start-up sequence uses it: what was sent, and whether it listened.
class RecordingHandOver : public os::FileHandOver {
 public:
  bool reachable = true;  // what Send answers
  std::vector<std::string> sent;
  bool listening = false;
  int listens = 0;
  bool Listen() override {
    listening = true;
    ++listens;
    return true;
  }
  void StopListening() override { listening = false; }
  bool Send(const std::string& file) override {
    sent.push_back(file);
    return reachable;
  }
};

struct TestWorld {
  explicit TestWorld(std::optional<os::OsVersion> version = std::nullopt);
  ~TestWorld();

  // Runs every posted message, as the message loop would.
  void Dispatch() { queue.DispatchAll(); }
  // Plays `frames` frames on the simulated device and handles the completions.
  void Play(std::uint32_t frames) {
    device.Advance(frames);
    Dispatch();
  }

  ScriptedDialogs dialogs;
  audio::SimulatedWaveOut device;
  audio::SimulatedInstrumentHost instrumentHost;
  FixedVersion versionQuery;
  RecordingLauncher launcher;
  ui::MessageQueue queue;
  ui::QueuePoster poster{queue};
  CountingScreen screen;
  Services services{dialogs,      dialogs,  dialogs, device, instrumentHost,
                    versionQuery, launcher, queue,   poster, screen};
  AppState app;
  Windows windows{app, services};
  TForm1& form1 = windows.form1;
  TForm2& form2 = windows.form2;
  TForm3& form3 = windows.form1.keyboard;
};

// The state an Open of a 16-bit file leaves, without the pictures Open also draws. `bytes` is the
// loaded size, all of `samples` unless given.
void SetLoadedFile(AppState& app, std::uint16_t channels, std::uint32_t rate,
                   const std::vector<std::int16_t>& samples,
                   std::optional<std::uint32_t> bytes = {});

// The stored picture of segment i of a window.
gdi::Picture& Thumb(EditorForm& f, int i);
// Copies of a window's ten stored pictures.
std::vector<gdi::Picture> StoredPictures(EditorForm& f);

// The memo lines a command added: taken before it, read after it.
struct LogSince {
  explicit LogSince(const TForm1& f) : form(f), before(f.Memo1.Lines().size()) {}
  std::vector<std::string> Lines() const {
    const auto& lines = form.Memo1.Lines();
    return {lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()};
  }
  const TForm1& form;
  std::size_t before;
};

// A press at the first point, moves through the others and the release at the last, on the
// window's canvas.
void Drag(EditorForm& f, std::initializer_list<gdi::Point> points,
          ui::MouseButton b = ui::MouseButton::Left);
