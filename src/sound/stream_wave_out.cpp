#include "sound/stream_wave_out.h"

#include <portaudio.h>

namespace sound {

namespace {

// Results that carry a PortAudio error: the base plus the error's magnitude.
constexpr audio::MMRESULT kPortAudioErrorBase = 0x10000;

audio::MMRESULT FromPortAudio(int error) {
  return kPortAudioErrorBase + static_cast<audio::MMRESULT>(-error);
}

}  // namespace

StreamWaveOut::~StreamWaveOut() {
  Shutdown();
}

bool StreamWaveOut::Shared() {
  const bool loopAttached = stream_.Mixer().IsAttached(loop_);
  return stream_.Mixer().AttachedCount() > (loopAttached ? 1u : 0u);
}

audio::MMRESULT StreamWaveOut::Open(audio::HWaveOut* handle, const audio::WaveFormatEx& format,
                                    ui::MessagePoster* callback) {
  if (open_) return audio::MMSYSERR_ALLOCATED;
  if (format.wFormatTag != audio::WAVE_FORMAT_PCM || format.wBitsPerSample != 16 ||
      format.nChannels < 1 || format.nChannels > 2 || format.nSamplesPerSec == 0 ||
      format.nBlockAlign != format.nChannels * 2) {
    return audio::WAVERR_BADFORMAT;
  }
  const int rate = static_cast<int>(format.nSamplesPerSec);
  // Beside the instrument the stream keeps its short periods and its channels, and reopens only
  // for another rate; alone, the loop has the stream in its own format.
  StreamFormat wanted{rate, format.nChannels, false};
  if (Shared()) wanted = {rate, stream_.Format().channels, true};
  if (const int error = stream_.Open(wanted); error != paNoError) return FromPortAudio(error);
  loop_.Configure(format.nChannels, callback);
  open_ = true;
  handle_ = nextHandle_++;
  *handle = handle_;
  return audio::MMSYSERR_NOERROR;
}

audio::MMRESULT StreamWaveOut::PrepareHeader(audio::HWaveOut handle, audio::WaveHdr* header) {
  if (!Valid(handle)) return audio::MMSYSERR_INVALHANDLE;
  audio::HeaderFlags(*header).fetch_or(audio::WHDR_PREPARED);
  return audio::MMSYSERR_NOERROR;
}

// The loop joins the mix with its first buffer, so that it never begins with an underrun.
audio::MMRESULT StreamWaveOut::Write(audio::HWaveOut handle, audio::WaveHdr* header) {
  if (!Valid(handle)) return audio::MMSYSERR_INVALHANDLE;
  const std::uint32_t flags = audio::HeaderFlags(*header).load();
  if ((flags & audio::WHDR_PREPARED) == 0) return audio::WAVERR_UNPREPARED;
  if ((flags & audio::WHDR_INQUEUE) != 0) return audio::WAVERR_STILLPLAYING;
  if (!loop_.Queue().Push(header)) return audio::MMSYSERR_NOMEM;
  if (!stream_.Mixer().IsAttached(loop_) && !stream_.Mixer().Attach(loop_)) {
    return audio::MMSYSERR_NOMEM;
  }
  if (const int error = stream_.Start(); error != paNoError) return FromPortAudio(error);
  return audio::MMSYSERR_NOERROR;
}

audio::MMRESULT StreamWaveOut::UnprepareHeader(audio::HWaveOut handle, audio::WaveHdr* header) {
  if (!Valid(handle)) return audio::MMSYSERR_INVALHANDLE;
  if ((audio::HeaderFlags(*header).load() & audio::WHDR_INQUEUE) != 0) {
    return audio::WAVERR_STILLPLAYING;
  }
  audio::HeaderFlags(*header).fetch_and(~audio::WHDR_PREPARED);
  return audio::MMSYSERR_NOERROR;
}

// Alone, the stream stops at once; beside another source the loop leaves the mix, and once that
// returns no callback reads its buffers.
void StreamWaveOut::Leave() {
  if (!Shared()) stream_.Abort();
  stream_.Mixer().Detach(loop_);
}

audio::MMRESULT StreamWaveOut::Reset(audio::HWaveOut handle) {
  if (!Valid(handle)) return audio::MMSYSERR_INVALHANDLE;
  Leave();
  loop_.Queue().ReturnAll();
  return audio::MMSYSERR_NOERROR;
}

audio::MMRESULT StreamWaveOut::Close(audio::HWaveOut handle) {
  if (!Valid(handle)) return audio::MMSYSERR_INVALHANDLE;
  if (loop_.Queue().Pending() != 0) return audio::WAVERR_STILLPLAYING;
  Leave();
  if (!Shared()) stream_.Close();
  open_ = false;
  handle_ = 0;
  loop_.Configure(1, nullptr);
  return audio::MMSYSERR_NOERROR;
}

void StreamWaveOut::Shutdown() {
  if (!open_) return;
  Leave();
  if (!Shared()) stream_.Close();
  loop_.Queue().Drop();
  open_ = false;
  handle_ = 0;
  loop_.Configure(1, nullptr);
}

std::string StreamWaveOut::ErrorText(audio::MMRESULT code) const {
  if (code <= kPortAudioErrorBase) return {};
  return OutputStream::ErrorText(-static_cast<int>(code - kPortAudioErrorBase));
}

}  // namespace sound
