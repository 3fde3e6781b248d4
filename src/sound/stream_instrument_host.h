// The instrument's place on the program's output stream: it joins the stream with short periods,
// opening it when the loop has not, and its MIDI input feeds the engine.
#pragma once

#include <chrono>
#include <optional>

#include "platform/audio/instrument_host.h"
#include "sound/midi_input.h"
#include "sound/output_stream.h"

namespace sound {

class StreamInstrumentHost : public audio::InstrumentHost {
 public:
  // `waker` carries WM_APP_INSTRUMENT_WAKE to the user-interface thread; may be null.
  explicit StreamInstrumentHost(OutputStream& stream, ui::MessagePoster* waker = nullptr)
      : stream_(stream), waker_(waker) {}

  std::string StartInstrument(audio::Source& source, audio::MidiSink& midi) override;
  void StopInstrument(audio::Source& source) override;
  int OutputRate() const override { return stream_.IsOpen() ? stream_.Format().rate : 0; }
  audio::SoundRoute Route() const override { return stream_.Route(); }
  audio::MidiInputState Midi() const override { return midi_.State(); }
  std::string Poll() override;
  // Silence before the stream rests.
  static constexpr std::chrono::milliseconds kSilenceBeforeRest{2000};

  const MidiInput& Input() const { return midi_; }

 private:
  OutputStream& stream_;
  MidiInput midi_;
  bool lost_ = false;     // the stream stopped by itself, and the log was told
  bool resting_ = false;  // stopped here while nothing played
  std::optional<std::chrono::steady_clock::time_point> silentSince_;
  ui::MessagePoster* waker_;
};

}  // namespace sound
