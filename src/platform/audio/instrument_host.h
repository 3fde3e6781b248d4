// What the system around the program gives the instrument: an output stream to play it on, and a
// MIDI input that feeds it. The desktop provides the real ones; tests provide simulated ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/source.h"

namespace audio {

// Where the output stream goes.
enum class SoundRoute { None, DefaultDevice, Jack };

struct MidiInputState {
  bool available = false;              // false: no MIDI system to open a port on
  std::string portName;                // the port that keyboards and programs connect to
  bool connectionsKnown = false;       // whether the system tells what is connected
  std::vector<std::string> connected;  // the ports that feed it
};

// Where the MIDI input delivers: the instrument's own queue for the MIDI thread.
class MidiSink {
 public:
  virtual ~MidiSink() = default;
  // The MIDI thread: one channel message, due at once. False when it did not fit. Takes no lock
  // and allocates nothing.
  virtual bool Receive(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) noexcept = 0;
  // The user-interface thread: a sender went away; the notes it held must not sound on.
  virtual void ReleaseSendersNotes() = 0;
};

class InstrumentHost {
 public:
  virtual ~InstrumentHost() = default;
  // User-interface thread: plays `source` from now on, opening the output stream when it is not
  // open yet, and feeds `midi` from the MIDI input. A non-empty result is the system's words for
  // why no stream could be had.
  virtual std::string StartInstrument(Source& source, MidiSink& midi) = 0;
  // User-interface thread: neither the stream nor the MIDI input touches them once this returns.
  virtual void StopInstrument(Source& source) = 0;
  // The rate the stream runs at now; 0 while no stream is open.
  virtual int OutputRate() const = 0;
  virtual SoundRoute Route() const = 0;
  virtual MidiInputState Midi() const = 0;
  // User-interface thread, a few times a second while the instrument plays: looks after the MIDI
  // senders and the stream. A non-empty result is a line for the log (the stream was lost).
  virtual std::string Poll() = 0;
};

}  // namespace audio
