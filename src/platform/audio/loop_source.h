// The looping block as a source of the output stream: the queued one-second buffers, played back
// to back at the loop's own channel count and added to the mix sample for sample.
#pragma once

#include <array>
#include <cstdint>

#include "platform/audio/buffer_queue.h"
#include "platform/audio/source.h"

namespace audio {

class LoopSource : public Source {
 public:
  // The queue's buffers hold 16-bit frames of `channels` values.
  void Configure(int channels, ui::MessagePoster* completions);
  BufferQueue& Queue() { return queue_; }
  const BufferQueue& Queue() const { return queue_; }

  void AddTo(float* mix, std::uint32_t frames, int channels) noexcept override;

 private:
  static constexpr std::uint32_t kChunkFrames = 1024;
  BufferQueue queue_;
  int channels_ = 1;
  std::array<std::int16_t, 2 * kChunkFrames> chunk_{};
};

}  // namespace audio
