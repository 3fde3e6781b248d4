// The instrument as one source of the output stream: the engine renders stereo blocks, which are
// added to the mix (both sides averaged on a mono stream).
#pragma once

#include <array>

#include "instrument/engine.h"
#include "platform/audio/source.h"

namespace instrument {

class EngineSource : public audio::Source {
 public:
  explicit EngineSource(Engine& engine) : engine_(engine) {}
  void AddTo(float* mix, std::uint32_t frames, int channels) noexcept override;

 private:
  static constexpr std::uint32_t kBlock = 512;
  Engine& engine_;
  std::array<float, 2 * kBlock> block_{};
};

}  // namespace instrument
