// A MIDI channel message and the frame of the engine's output at which it takes effect.
#pragma once

#include <cstdint>

namespace instrument {

struct NoteEvent {
  // Frames since the engine started; a frame already played means "at the start of the next
  // block".
  std::uint64_t frame = 0;
  std::uint8_t status = 0;  // with the channel in its low four bits
  std::uint8_t data1 = 0;
  std::uint8_t data2 = 0;
};

}  // namespace instrument
