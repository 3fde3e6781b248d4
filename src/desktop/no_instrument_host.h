// The instrument's host until the desktop has an output stream for it: no stream, no route, no
// MIDI input, and the reason said when the instrument asks to play.
#pragma once

#include <string>

#include "platform/audio/instrument_host.h"

namespace desktop {

class NoInstrumentHost : public audio::InstrumentHost {
 public:
  std::string StartInstrument(audio::Source&) override { return "サウンド出力がありません"; }
  int OutputRate() const override { return 0; }
  audio::SoundRoute Route() const override { return audio::SoundRoute::None; }
  audio::MidiInputState Midi() const override { return {}; }
};

}  // namespace desktop
