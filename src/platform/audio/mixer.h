// Mixes the sources that share one output stream: the stream's callback pulls every attached
// source into a float mix and writes it as 16-bit samples. A sum past the 16-bit range is held at
// its end, never wrapped.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/audio/source.h"

namespace audio {

class Mixer {
 public:
  static constexpr std::size_t kSlots = 4;

  // User-interface thread: `source` plays from the next callback on. False when it is attached
  // already or every slot is taken.
  bool Attach(Source& source);
  // User-interface thread: when this returns, no callback touches `source` any more.
  void Detach(Source& source);
  bool IsAttached(const Source& source) const;
  std::size_t AttachedCount() const;
  // Every attached source is idle (and at least one is attached).
  bool AllIdle() const;

  // Sound thread: `frames` frames of every attached source, `channels` values a frame.
  void Mix(std::int16_t* out, std::uint32_t frames, int channels) noexcept;

  // Samples that lay outside the 16-bit range and were held at its end.
  std::uint64_t ClippedSamples() const { return clipped_.load(std::memory_order_relaxed); }

 private:
  static constexpr std::uint32_t kChunkFrames = 1024;
  std::array<std::atomic<Source*>, kSlots> slots_{};
  std::atomic<std::uint64_t> passes_{0};  // odd while a Mix runs
  std::atomic<std::uint64_t> clipped_{0};
  std::array<float, 2 * kChunkFrames> mix_{};  // the sound thread's
  static_assert(std::atomic<Source*>::is_always_lock_free);
};

}  // namespace audio
