// One sound that the output stream mixes with others: the looping block, the instrument. The
// stream's callback pulls each source in turn.
#pragma once

#include <cstdint>

namespace audio {

class Source {
 public:
  virtual ~Source() = default;
  // Sound thread: adds `frames` frames into `mix`, interleaved with `channels` values a frame, on
  // the 16-bit scale. Takes no lock, allocates nothing, never throws.
  virtual void AddTo(float* mix, std::uint32_t frames, int channels) noexcept = 0;
  // Any thread: nothing to play now or soon; the stream may rest while every source is idle.
  virtual bool Idle() const noexcept { return false; }
};

}  // namespace audio
