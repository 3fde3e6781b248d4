#include "sound/stream_instrument_host.h"

#include <portaudio.h>

#include "sound/midi_input.h"

namespace sound {

std::string StreamInstrumentHost::StartInstrument(audio::Source& source) {
  // A stream the loop opened alone gets short periods; the loop plays on from where it was.
  const StreamFormat wanted =
      stream_.IsOpen() ? StreamFormat{stream_.Format().rate, stream_.Format().channels, true}
                       : StreamFormat{stream_.PreferredRate(), 2, true};
  if (const int error = stream_.Open(wanted); error != paNoError) {
    return OutputStream::ErrorText(error);
  }
  stream_.Mixer().Attach(source);
  if (const int error = stream_.Start(); error != paNoError) {
    stream_.Mixer().Detach(source);
    return OutputStream::ErrorText(error);
  }
  return {};
}

audio::MidiInputState StreamInstrumentHost::Midi() const {
  return midi_ != nullptr ? midi_->State() : audio::MidiInputState{};
}

}  // namespace sound
