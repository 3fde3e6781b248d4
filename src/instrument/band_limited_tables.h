// The drawn cycles as tables a voice reads at any pitch without aliasing: for each of the ten
// frames one table per octave, holding only the harmonics that stay below half the sample rate at
// the highest frequency that octave plays.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "synth/wavetable.h"

namespace instrument {

constexpr int kFrameCount = 10;
// Octave k plays frequencies up to kLowestTop * 2^k; the last one reaches past note 127 bent up.
constexpr double kLowestTop = 16.351597831287414;  // C0
constexpr int kOctaveCount = 11;

// One band-limited cycle, with guard points so that a four-point read never wraps: values[0] is
// the cycle's last point, values[1 .. size] the cycle, then its first two points again.
struct CycleTable {
  int size = 0;
  int harmonics = 0;
  std::vector<float> values;

  const float* Cycle() const { return values.data() + 1; }
};

// Immutable once built: the sound thread reads it while the user-interface thread builds the next.
class TableSet {
 public:
  int SampleRate() const { return sampleRate_; }
  const CycleTable& Table(int frame, int octave) const {
    return tables_[static_cast<std::size_t>(frame * kOctaveCount + octave)];
  }

 private:
  friend class TableBuilder;
  int sampleRate_ = 0;
  std::vector<CycleTable> tables_;  // frame-major
};

// The octave whose tables play `frequency`: the lowest whose top is at or above it.
int OctaveFor(double frequency);

// The harmonics octave `octave` may hold at `sampleRate`: every h with h * top < rate / 2, at most
// what a frame holds.
int HarmonicsFor(int octave, int sampleRate);

// Builds table sets with the FFT. Not for the sound thread: it allocates, and the FFT's planner
// runs here. One builder per thread.
class TableBuilder {
 public:
  TableBuilder();
  ~TableBuilder();
  TableBuilder(const TableBuilder&) = delete;
  TableBuilder& operator=(const TableBuilder&) = delete;

  std::unique_ptr<const TableSet> Build(std::span<const synth::WavetableFrame> frames,
                                        int sampleRate);

 private:
  struct Plans;
  std::unique_ptr<Plans> plans_;
};

}  // namespace instrument
