#include "instrument/engine_source.h"

#include <algorithm>

namespace instrument {

void EngineSource::AddTo(float* mix, std::uint32_t frames, int channels) noexcept {
  while (frames > 0) {
    const std::uint32_t n = std::min(frames, kBlock);
    engine_.Render(block_.data(), n);
    for (std::uint32_t i = 0; i < n; ++i) {
      const float left = block_[2 * i];
      const float right = block_[2 * i + 1];
      if (channels == 1) {
        mix[i] += 0.5f * (left + right);
      } else {
        mix[channels * i] += left;
        mix[channels * i + 1] += right;
      }
    }
    mix += static_cast<std::size_t>(n) * static_cast<std::size_t>(channels);
    frames -= n;
  }
}

}  // namespace instrument
