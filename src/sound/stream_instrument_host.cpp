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

// A stream that runs with nothing to play still wakes the system hundreds of times a second: after
// a while of silence it rests, and the next event wakes it. A note then starts one poll late.
std::string StreamInstrumentHost::Poll() {
  midi_.Poll();
  if (resting_) {
    if (!stream_.Mixer().AllIdle()) {
      resting_ = false;
      idlePolls_ = 0;
      if (const int error = stream_.Start(); error != paNoError) {
        return OutputStream::ErrorText(error);
      }
    }
    return {};
  }
  if (stream_.IsRunning() && stream_.IsAlive()) {
    idlePolls_ = stream_.Mixer().AllIdle() ? idlePolls_ + 1 : 0;
    if (idlePolls_ >= kIdlePollsBeforeRest) {
      stream_.Stop();
      resting_ = true;
    }
    return {};
  }
  if (stream_.IsAlive() || lost_) return {};
  lost_ = true;
  return stream_.Route() == audio::SoundRoute::Jack ? "the JACK server went away"
                                                    : "the sound device went away";
}

}  // namespace sound
