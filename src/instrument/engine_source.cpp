/*
 * AddTo has the engine render stereo blocks of up to 512 frames and adds them into the mix: the
 * average of both sides on a mono stream, otherwise left and right into the first two channels of
 * each frame. Receive records which notes and pedals MIDI holds, then queues the message on the
 * engine's MIDI queue stamped with the current frame. ReleaseSendersNotes turns that record into
 * note-offs and pedal-ups on the user-interface queue.
 */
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

bool EngineSource::Receive(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) noexcept {
  const int channel = status & 0x0F;
  const std::uint64_t bit = std::uint64_t{1} << (data1 & 63);
  // Each channel has two words, notes 0 to 63 and 64 to 127: note 70 on channel 3 is bit 6 of word
  // 7.
  auto& word = heldNotes_[static_cast<std::size_t>(channel * 2 + ((data1 & 0x7F) >> 6))];
  switch (status & 0xF0) {
    case 0x90:
      // A note-on of velocity zero clears the bit, as the engine treats it as a note-off.
      if (data2 > 0) {
        word.fetch_or(bit, std::memory_order_relaxed);
      } else {
        word.fetch_and(~bit, std::memory_order_relaxed);
      }
      break;
    case 0x80:
      word.fetch_and(~bit, std::memory_order_relaxed);
      break;
    case 0xB0:
      if (data1 == 64) {
        const std::uint32_t pedal = 1u << channel;
        if (data2 >= 64) {
          heldPedals_.fetch_or(pedal, std::memory_order_relaxed);
        } else {
          heldPedals_.fetch_and(~pedal, std::memory_order_relaxed);
        }
      }
      break;
    default:
      break;
  }
  // Due at once: the next block of the stream plays it.
  return engine_.Queue(Engine::kMidiInput).Push({engine_.Now(), status, data1, data2});
}

void EngineSource::ReleaseSendersNotes() {
  EventQueue& queue = engine_.Queue(Engine::kUserInterface);
  // Each exchange reads and clears in one step, so a message arriving meanwhile is either swept
  // now or left for a later sweep.
  const std::uint32_t pedals = heldPedals_.exchange(0, std::memory_order_relaxed);
  for (int channel = 0; channel < 16; ++channel) {
    const auto status = static_cast<std::uint8_t>(channel);
    // The pedal-up goes before that channel's note-offs, so they find the pedal up and release
    // their voices instead of marking them sustained.
    if ((pedals >> channel & 1u) != 0)
      queue.Push({0, static_cast<std::uint8_t>(0xB0 | status), 64, 0});
    for (int half = 0; half < 2; ++half) {
      const std::uint64_t held = heldNotes_[static_cast<std::size_t>(channel * 2 + half)].exchange(
          0, std::memory_order_relaxed);
      for (int k = 0; k < 64; ++k) {
        if ((held >> k & 1u) == 0) continue;
        queue.Push({0, static_cast<std::uint8_t>(0x80 | status),
                    static_cast<std::uint8_t>(half * 64 + k), 0});
      }
    }
  }
}

}  // namespace instrument
