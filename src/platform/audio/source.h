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
};

}  // namespace audio
