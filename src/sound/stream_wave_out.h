// The looping block's wave-out device on the program's output stream: its buffers are queued to a
// source the stream's mixer pulls. Alone on the stream it opens the stream in its own format and
// closes it at the end, as a device of its own would; beside the instrument it joins the running
// stream and leaves it running.
#pragma once

#include <cstdint>

#include "platform/audio/loop_source.h"
#include "platform/audio/wave_out.h"
#include "sound/output_stream.h"

namespace sound {

class StreamWaveOut : public audio::WaveOutDevice {
 public:
  explicit StreamWaveOut(OutputStream& stream) : stream_(stream) {}
  ~StreamWaveOut() override;
  StreamWaveOut(const StreamWaveOut&) = delete;
  StreamWaveOut& operator=(const StreamWaveOut&) = delete;

  audio::MMRESULT Open(audio::HWaveOut* handle, const audio::WaveFormatEx& format,
                       ui::MessagePoster* callback) override;
  audio::MMRESULT PrepareHeader(audio::HWaveOut handle, audio::WaveHdr* header) override;
  audio::MMRESULT Write(audio::HWaveOut handle, audio::WaveHdr* header) override;
  audio::MMRESULT UnprepareHeader(audio::HWaveOut handle, audio::WaveHdr* header) override;
  audio::MMRESULT Reset(audio::HWaveOut handle) override;
  audio::MMRESULT Close(audio::HWaveOut handle) override;
  // PortAudio's own text for the codes that carry one of its errors.
  std::string ErrorText(audio::MMRESULT code) const override;

  // Stops the loop at once and forgets its queued buffers without completions. Call it before
  // the buffers' owner goes away; the destructor calls it too.
  void Shutdown();

  // Callbacks that found nothing queued and played silence, and the silent frames.
  std::uint64_t UnderrunCount() const { return loop_.Queue().UnderrunCount(); }
  std::uint64_t UnderrunFrames() const { return loop_.Queue().UnderrunFrames(); }

 private:
  bool Valid(audio::HWaveOut handle) const { return open_ && handle == handle_; }
  // Another source plays on the stream: the loop only leaves it.
  bool Shared();
  void Leave();

  OutputStream& stream_;
  audio::LoopSource loop_;
  bool open_ = false;
  audio::HWaveOut handle_ = 0;
  audio::HWaveOut nextHandle_ = 1;
};

}  // namespace sound
