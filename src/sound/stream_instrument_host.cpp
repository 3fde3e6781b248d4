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
// a while of silence it rests, and the next event wakes it: a key of the window at once, a MIDI
// message through the waker.
std::string StreamInstrumentHost::Poll() {
  midi_.Poll();
  const bool idle = stream_.Mixer().AllIdle();
  if (idle) midi_.ArmWake(waker_);
  if (resting_) {
    if (!idle) {
      resting_ = false;
      silentSince_.reset();
      if (const int error = stream_.Start(); error != paNoError) {
        return OutputStream::ErrorText(error);
      }
    }
    return {};
  }
  if (stream_.IsRunning() && stream_.IsAlive()) {
    const auto now = std::chrono::steady_clock::now();
    if (!idle) {
      silentSince_.reset();
    } else if (!silentSince_) {
      silentSince_ = now;
    } else if (now - *silentSince_ >= kSilenceBeforeRest) {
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
