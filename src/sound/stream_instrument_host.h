// The instrument's place on the program's output stream: it joins the stream with short periods,
// opening it when the loop has not, and its MIDI input feeds the engine.
#pragma once

#include "platform/audio/instrument_host.h"
#include "sound/midi_input.h"
#include "sound/output_stream.h"

namespace sound {

class StreamInstrumentHost : public audio::InstrumentHost {
 public:
  explicit StreamInstrumentHost(OutputStream& stream) : stream_(stream) {}

  std::string StartInstrument(audio::Source& source, audio::MidiSink& midi) override;
  void StopInstrument(audio::Source& source) override;
  int OutputRate() const override { return stream_.IsOpen() ? stream_.Format().rate : 0; }
  audio::SoundRoute Route() const override { return stream_.Route(); }
  audio::MidiInputState Midi() const override { return midi_.State(); }
  std::string Poll() override;
  // Polls of silence before the stream rests: about two seconds at the window's pace.
  static constexpr int kIdlePollsBeforeRest = 60;

  const MidiInput& Input() const { return midi_; }

 private:
  OutputStream& stream_;
  MidiInput midi_;
  bool lost_ = false;     // the stream stopped by itself, and the log was told
  bool resting_ = false;  // stopped here while nothing played
  int idlePolls_ = 0;
};

}  // namespace sound
