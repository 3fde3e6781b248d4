// What the system around the program gives the instrument: an output stream to play it on, and a
// MIDI input that feeds it. The desktop provides the real ones; tests provide simulated ones.
#pragma once

#include <string>
#include <vector>

#include "platform/audio/source.h"

namespace audio {

// Where the output stream goes.
enum class SoundRoute { None, DefaultDevice, Jack };

struct MidiInputState {
  bool available = false;              // false: no MIDI system to open a port on
  std::string portName;                // "Sonoquill" while available
  std::vector<std::string> connected;  // the ports that feed it
};

class InstrumentHost {
 public:
  virtual ~InstrumentHost() = default;
  // User-interface thread: plays `source` from now on, opening the output stream when it is not
  // open yet. A non-empty result is the system's words for why no stream could be had.
  virtual std::string StartInstrument(Source& source) = 0;
  // The rate the stream runs at now; 0 while no stream is open.
  virtual int OutputRate() const = 0;
  virtual SoundRoute Route() const = 0;
  virtual MidiInputState Midi() const = 0;
};

}  // namespace audio
