// The MIDI input "Sonoquill": a port that any keyboard or program connects to, on the ALSA
// sequencer where the system has one and on JACK where a JACK server runs. Its messages go to the
// instrument's MIDI queue from the MIDI library's thread, without a lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "instrument/engine.h"
#include "platform/audio/instrument_host.h"

class RtMidiIn;

namespace sound {

class MidiInput {
 public:
  explicit MidiInput(instrument::Engine& engine);
  ~MidiInput();
  MidiInput(const MidiInput&) = delete;
  MidiInput& operator=(const MidiInput&) = delete;

  // Opens the port on the ALSA sequencer, else on JACK when `jackRuns`. False when neither could
  // be had; the program then plays without MIDI.
  bool Open(bool jackRuns);
  audio::MidiInputState State() const;
  // Messages that did not fit the instrument's queue, or that the instrument does not play.
  std::uint64_t Dropped() const { return dropped_.load(std::memory_order_relaxed); }

  // The MIDI library's thread: one message as it arrived. Running status, SysEx and system
  // messages are sorted out here.
  void Receive(const std::vector<unsigned char>& message) noexcept;

 private:
  instrument::Engine& engine_;
  std::unique_ptr<RtMidiIn> in_;
  std::string system_;  // "ALSA" or "JACK" once open
  std::uint8_t runningStatus_ = 0;
  std::atomic<std::uint64_t> dropped_{0};
};

}  // namespace sound
