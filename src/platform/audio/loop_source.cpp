#include "platform/audio/loop_source.h"

#include <algorithm>

namespace audio {

void LoopSource::Configure(int channels, ui::MessagePoster* completions) {
  channels_ = std::clamp(channels, 1, 2);
  queue_.Configure(static_cast<std::uint32_t>(2 * channels_), completions);
}

// A mono loop on a stereo stream plays on both sides; a stereo loop on a mono stream, their mean.
void LoopSource::AddTo(float* mix, std::uint32_t frames, int channels) noexcept {
  while (frames > 0) {
    const std::uint32_t n = std::min(frames, kChunkFrames);
    queue_.Render(chunk_.data(), n);
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::int16_t* frame = chunk_.data() + static_cast<std::size_t>(i) * channels_;
      float* to = mix + static_cast<std::size_t>(i) * channels;
      if (channels_ == channels) {
        for (int c = 0; c < channels; ++c) to[c] += frame[c];
      } else if (channels_ == 1) {
        to[0] += frame[0];
        to[1] += frame[0];
      } else {
        to[0] += 0.5f * (static_cast<float>(frame[0]) + frame[1]);
      }
    }
    mix += static_cast<std::size_t>(n) * channels;
    frames -= n;
  }
}

}  // namespace audio
