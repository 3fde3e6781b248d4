// The instrument as one source of the output stream, and as the sink of the MIDI input: the
// engine renders stereo blocks, which are added to the mix (both sides averaged on a mono stream),
// and MIDI messages go to the engine's MIDI queue, due at once.
#pragma once

#include <array>
#include <atomic>

#include "instrument/engine.h"
#include "platform/audio/instrument_host.h"
#include "platform/audio/source.h"

namespace instrument {

class EngineSource : public audio::Source, public audio::MidiSink {
 public:
  explicit EngineSource(Engine& engine) : engine_(engine) {}
  void AddTo(float* mix, std::uint32_t frames, int channels) noexcept override;
  bool Idle() const noexcept override { return engine_.Idle(); }

  bool Receive(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) noexcept override;
  // Note-offs for every note the MIDI input left held, and every sustain pedal it left down.
  void ReleaseSendersNotes() override;

 private:
  static constexpr std::uint32_t kBlock = 512;
  Engine& engine_;
  std::array<float, 2 * kBlock> block_{};
  // What MIDI holds: a bit per channel and note, and per channel for the pedal. Written by the
  // MIDI thread, read by the user-interface thread once the sender is gone.
  std::array<std::atomic<std::uint64_t>, 16 * 2> heldNotes_{};
  std::atomic<std::uint32_t> heldPedals_{0};
};

}  // namespace instrument
