// Equal temperament with A4 (MIDI note 69) at 440 Hz.
#pragma once

#include <cmath>

namespace instrument {

constexpr int kNoteCount = 128;

// The frequency of a note, which may carry a fraction (pitch bend).
inline double NoteFrequency(double note) {
  return 440.0 * std::exp2((note - 69.0) / 12.0);
}

}  // namespace instrument
