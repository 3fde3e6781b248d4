// The instrument's place on the program's output stream: it joins the stream with short periods,
// opening it when the loop has not, and stays on it for the rest of the run.
#pragma once

#include "platform/audio/instrument_host.h"
#include "sound/output_stream.h"

namespace sound {

class MidiInput;

class StreamInstrumentHost : public audio::InstrumentHost {
 public:
  StreamInstrumentHost(OutputStream& stream, const MidiInput* midi)
      : stream_(stream), midi_(midi) {}

  std::string StartInstrument(audio::Source& source) override;
  int OutputRate() const override { return stream_.IsOpen() ? stream_.Format().rate : 0; }
  audio::SoundRoute Route() const override { return stream_.Route(); }
  audio::MidiInputState Midi() const override;

 private:
  OutputStream& stream_;
  const MidiInput* midi_;
};

}  // namespace sound
