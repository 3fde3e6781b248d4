// The instrument's host for tests: a stream that plays only when the test pulls it, a route and a
// MIDI input as the test sets them, and a refusal on demand.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/instrument_host.h"

namespace audio {

class SimulatedInstrumentHost : public InstrumentHost {
 public:
  std::string refusal;  // what StartInstrument answers; empty: the source plays
  int rate = 48000;     // the stream's rate while a source plays
  SoundRoute route = SoundRoute::DefaultDevice;
  MidiInputState midi;
  int starts = 0;

  std::string lost;  // what the next Poll answers once
  int polls = 0;

  std::string StartInstrument(Source& source, MidiSink& sink) override {
    ++starts;
    if (!refusal.empty()) return refusal;
    source_ = &source;
    midi_ = &sink;
    return {};
  }
  void StopInstrument(Source& source) override {
    if (source_ == &source) source_ = nullptr;
    midi_ = nullptr;
  }
  std::string Poll() override {
    ++polls;
    return std::exchange(lost, {});
  }
  // A MIDI message as the MIDI thread hands it over.
  bool Send(std::uint8_t status, std::uint8_t d1, std::uint8_t d2) {
    return midi_ != nullptr && midi_->Receive(status, d1, d2);
  }
  MidiSink* Sink() const { return midi_; }
  int OutputRate() const override { return source_ != nullptr ? rate : 0; }
  SoundRoute Route() const override { return source_ != nullptr ? route : SoundRoute::None; }
  MidiInputState Midi() const override { return midi; }

  bool Playing() const { return source_ != nullptr; }
  // The stream's callback: `frames` stereo frames of what the source adds to silence.
  std::vector<float> Pull(std::uint32_t frames) {
    std::vector<float> mix(2 * static_cast<std::size_t>(frames), 0.0f);
    if (source_ != nullptr) source_->AddTo(mix.data(), frames, 2);
    return mix;
  }

 private:
  Source* source_ = nullptr;
  MidiSink* midi_ = nullptr;
};

}  // namespace audio
