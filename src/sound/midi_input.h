// The MIDI input "Sonoquill": a port that any keyboard or program connects to, on the ALSA
// sequencer where the system has one and on JACK where a JACK server runs. Its messages go to the
// instrument's sink from the MIDI library's thread, without a lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/instrument_host.h"
#include "platform/ui/message.h"
#include "sound/jack_graph.h"

class RtMidiIn;

namespace sound {

class MidiInput {
 public:
  MidiInput();
  ~MidiInput();
  MidiInput(const MidiInput&) = delete;
  MidiInput& operator=(const MidiInput&) = delete;

  // Opens the port on the ALSA sequencer, else on JACK when `graph` looks at a running server,
  // feeding `sink`. False when neither could be had; the program then plays without MIDI.
  bool Open(audio::MidiSink& sink, const JackGraph* graph);
  // No message reaches the sink once this returns.
  void Close();
  audio::MidiInputState State() const;
  // User-interface thread: a sender that went away leaves no note sounding.
  void Poll();
  // User-interface thread: the next message that arrives also posts WM_APP_INSTRUMENT_WAKE
  // through `waker`, once, so that a stream at rest starts at once and not at a slow tick.
  void ArmWake(ui::MessagePoster* waker);
  // Messages that did not fit the instrument's queue, or had no status to go with.
  std::uint64_t Dropped() const { return dropped_.load(std::memory_order_relaxed); }

  // The MIDI library's thread: one message as it arrived. Running status, SysEx and system
  // messages are sorted out here.
  void Receive(const std::vector<unsigned char>& message) noexcept;

 private:
  std::vector<std::string> Connections() const;

  std::unique_ptr<RtMidiIn> in_;
  // Set before the port opens and cleared after it closes; the MIDI thread reads it, and the MIDI
  // library's own hand-over between the threads is invisible to a race checker.
  std::atomic<audio::MidiSink*> sink_{nullptr};
  const JackGraph* graph_ = nullptr;  // set while the port is on JACK
  std::string system_;                // "ALSA" or "JACK" once open
  std::vector<std::string> lastConnections_;
  int polls_ = 0;
  std::uint8_t runningStatus_ = 0;
  std::atomic<std::uint64_t> dropped_{0};
  std::atomic<ui::MessagePoster*> waker_{nullptr};
};

}  // namespace sound
