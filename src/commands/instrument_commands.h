// The instrument of the run: one engine that plays the main window's ten pictures at pitch, the
// tables it plays from, and its place on the host's output stream. The window "鍵盤" and the MIDI
// input play it; it keeps playing while that window is closed.
#pragma once

#include <array>

#include "editor/segment_editor.h"
#include "instrument/band_limited_tables.h"
#include "instrument/engine.h"
#include "instrument/engine_source.h"
#include "instrument/pitch.h"
#include "platform/audio/instrument_host.h"
#include "platform/ui/control.h"
#include "state/app_state.h"

namespace commands {

class Instrument {
 public:
  // `pictures` is the main window's editor; `log` the main window's memo.
  Instrument(const AppState& app, audio::InstrumentHost& host, const SegmentEditor& pictures,
             ui::Memo& log);
  // Off the host's stream before the engine goes.
  ~Instrument();
  Instrument(const Instrument&) = delete;
  Instrument& operator=(const Instrument&) = delete;

  // Puts the instrument on the host's output stream, once; a failure is logged with the system's
  // words, and the next call tries again. True while it plays.
  bool Start();
  bool Started() const { return started_; }

  // The pictures have changed: tables anew, while the instrument plays.
  void PicturesChanged();
  // Tables anew when the host's stream now runs at another rate; frees the tables the sound thread
  // has put aside; lets the host look after MIDI senders and say when its stream was lost.
  void CheckRate();
  // The rate the tables were made for; 0 before the first.
  int TableRate() const { return tableRate_; }

  // A note held down from the user interface: the first hold sounds it, the last release stops
  // it. Channel 1, velocity 100, as soon as possible.
  void Press(int note);
  void Release(int note);
  bool Held(int note) const;
  bool AnyHeld() const;
  // A MIDI message arrived while everything was quiet: the host starts its stream now.
  void Wake() { PollHost(); }

  // 1.0 (picture 1) to 10.0; 0 to 1.
  void SetPosition(double position) { engine_.SetPosition(position); }
  void SetVolume(float volume) { engine_.SetVolume(volume); }

  instrument::Engine& Engine() { return engine_; }
  const instrument::Engine& Engine() const { return engine_; }
  const audio::InstrumentHost& Host() const { return host_; }

  static constexpr int kVelocity = 100;

 private:
  void RebuildTables(int rate);
  void PollHost();
  void Post(std::uint8_t status, int note, int velocity);

  const AppState& app_;
  audio::InstrumentHost& host_;
  const SegmentEditor& pictures_;
  ui::Memo& log_;
  instrument::Engine engine_;
  instrument::EngineSource source_{engine_};
  instrument::TableBuilder builder_;
  bool started_ = false;
  int tableRate_ = 0;
  std::array<int, instrument::kNoteCount> holds_{};
};

}  // namespace commands
