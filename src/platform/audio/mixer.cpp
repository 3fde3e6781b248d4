/*
 * Mixes the attached sources on the sound thread while the user-interface thread fills and empties
 * the slots. Mix makes passes_ odd as it starts and even as it ends, so Detach can tell whether a
 * pass might still hold a source it just removed. Each pass sums at most 1024 frames at a time in
 * floats, then holds each sum in the 16-bit range and rounds it.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace audio {

bool Mixer::Attach(Source& source) {
  if (IsAttached(source)) return false;
  for (auto& slot : slots_) {
    if (slot.load(std::memory_order_relaxed) == nullptr) {
      slot.store(&source, std::memory_order_release);
      return true;
    }
  }
  return false;
}

void Mixer::Detach(Source& source) {
  for (auto& slot : slots_) {
    if (slot.load(std::memory_order_relaxed) == &source)
      slot.store(nullptr, std::memory_order_release);
  }
  // A Mix that began before the slot emptied may still hold the source: wait for it to end.
  const std::uint64_t pass = passes_.load(std::memory_order_acquire);
  // An even count means no Mix is running, so none can still hold the removed pointer.
  if (pass % 2 == 0) return;
  while (passes_.load(std::memory_order_acquire) == pass) std::this_thread::yield();
}

bool Mixer::IsAttached(const Source& source) const {
  return std::any_of(slots_.begin(), slots_.end(), [&](const auto& slot) {
    return slot.load(std::memory_order_relaxed) == &source;
  });
}

std::size_t Mixer::AttachedCount() const {
  return static_cast<std::size_t>(std::count_if(slots_.begin(), slots_.end(), [](const auto& slot) {
    return slot.load(std::memory_order_relaxed) != nullptr;
  }));
}

bool Mixer::AllIdle() const {
  bool any = false;
  for (const auto& slot : slots_) {
    const Source* source = slot.load(std::memory_order_acquire);
    if (source == nullptr) continue;
    if (!source->Idle()) return false;
    any = true;
  }
  // With no source attached this is false, so an empty mixer never counts as idle.
  return any;
}

void Mixer::Mix(std::int16_t* out, std::uint32_t frames, int channels) noexcept {
  passes_.fetch_add(1, std::memory_order_acq_rel);
  // Clamping keeps a chunk within the 2 * kChunkFrames floats of mix_.
  const auto width = static_cast<std::size_t>(std::clamp(channels, 1, 2));
  std::uint64_t clipped = 0;
  while (frames > 0) {
    const std::uint32_t n = std::min(frames, kChunkFrames);
    const std::size_t values = n * width;
    std::fill_n(mix_.begin(), values, 0.0f);
    for (auto& slot : slots_) {
      if (Source* source = slot.load(std::memory_order_acquire)) {
        source->AddTo(mix_.data(), n, static_cast<int>(width));
      }
    }
    for (std::size_t i = 0; i < values; ++i) {
      float v = mix_[i];
      // For example, 40000.0 is counted once and written as 32767.
      if (v > 32767.0f || v < -32768.0f) {
        ++clipped;
        v = std::clamp(v, -32768.0f, 32767.0f);
      }
      out[i] = static_cast<std::int16_t>(std::lrint(v));
    }
    out += values;
    frames -= n;
  }
  // Added once per call, which keeps the shared counter out of the per-sample loop.
  if (clipped != 0) clipped_.fetch_add(clipped, std::memory_order_relaxed);
  passes_.fetch_add(1, std::memory_order_release);
}

}  // namespace audio
