#include "sound/stream_instrument_host.h"

#include <portaudio.h>

namespace sound {

std::string StreamInstrumentHost::StartInstrument(audio::Source& source, audio::MidiSink& midi) {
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
  lost_ = false;
  midi_.Open(midi, stream_.Route() == audio::SoundRoute::Jack ? &stream_.Graph() : nullptr);
  return {};
}

void StreamInstrumentHost::StopInstrument(audio::Source& source) {
  midi_.Close();
  stream_.Mixer().Detach(source);
  if (stream_.Mixer().AttachedCount() == 0) stream_.Close();
}

std::string StreamInstrumentHost::Poll() {
  midi_.Poll();
  if (stream_.IsAlive() || lost_) return {};
  lost_ = true;
  return stream_.Route() == audio::SoundRoute::Jack ? "the JACK server went away"
                                                    : "the sound device went away";
}

}  // namespace sound
