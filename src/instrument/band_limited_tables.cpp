#include "instrument/band_limited_tables.h"

#include <fftw3.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <map>
#include <mutex>

namespace instrument {

namespace {

constexpr int kFrameHarmonics = synth::kWavetableFrameSize / 2 - 1;  // below the frame's Nyquist
// A table holds at least 16 points per period of its highest harmonic, so that the four-point
// read's images stay far below the goal of 90 dB; the lowest octaves are capped.
constexpr int kPointsPerHarmonic = 16;
constexpr int kSmallestTable = 256;
constexpr int kLargestTable = 16384;

// FFTW's planner keeps global state and is not safe to call from two threads at once; plans,
// once made, may be executed anywhere.
std::mutex& PlannerMutex() {
  static std::mutex mutex;
  return mutex;
}

int TableSizeFor(int harmonics) {
  const auto wanted = std::bit_ceil(static_cast<unsigned>(std::max(harmonics, 1)));
  return std::clamp(static_cast<int>(wanted) * kPointsPerHarmonic, kSmallestTable, kLargestTable);
}

template <typename T>
struct FftwDeleter {
  void operator()(T* p) const { fftwf_free(p); }
};
template <typename T>
using FftwBuffer = std::unique_ptr<T[], FftwDeleter<T>>;

template <typename T>
FftwBuffer<T> AllocateFftw(std::size_t count) {
  return FftwBuffer<T>(static_cast<T*>(fftwf_malloc(sizeof(T) * count)));
}

}  // namespace

int OctaveFor(double frequency) {
  if (!(frequency > kLowestTop)) return 0;
  const int octave = static_cast<int>(std::ceil(std::log2(frequency / kLowestTop) - 1e-9));
  return std::clamp(octave, 0, kOctaveCount - 1);
}

int HarmonicsFor(int octave, int sampleRate) {
  const double top = kLowestTop * std::exp2(octave);
  const double nyquist = sampleRate / 2.0;
  // The largest h with h * top strictly below the Nyquist frequency.
  const int below = static_cast<int>(std::ceil(nyquist / top)) - 1;
  return std::clamp(below, 0, kFrameHarmonics);
}

// The FFT plans, made once per size: the frame's forward transform and one inverse per table size.
struct TableBuilder::Plans {
  FftwBuffer<float> frame = AllocateFftw<float>(synth::kWavetableFrameSize);
  FftwBuffer<fftwf_complex> spectrum = AllocateFftw<fftwf_complex>(kLargestTable / 2 + 1);
  FftwBuffer<fftwf_complex> scratch = AllocateFftw<fftwf_complex>(kLargestTable / 2 + 1);
  FftwBuffer<float> table = AllocateFftw<float>(kLargestTable);
  fftwf_plan forward = nullptr;
  std::map<int, fftwf_plan> inverse;

  Plans() {
    std::lock_guard lock(PlannerMutex());
    forward = fftwf_plan_dft_r2c_1d(synth::kWavetableFrameSize, frame.get(), spectrum.get(),
                                    FFTW_ESTIMATE);
    for (int size = kSmallestTable; size <= kLargestTable; size *= 2) {
      inverse[size] = fftwf_plan_dft_c2r_1d(size, scratch.get(), table.get(), FFTW_ESTIMATE);
    }
  }
  ~Plans() {
    std::lock_guard lock(PlannerMutex());
    fftwf_destroy_plan(forward);
    for (auto& [size, plan] : inverse) fftwf_destroy_plan(plan);
  }
  Plans(const Plans&) = delete;
  Plans& operator=(const Plans&) = delete;
};

TableBuilder::TableBuilder() : plans_(std::make_unique<Plans>()) {}
TableBuilder::~TableBuilder() = default;

std::unique_ptr<const TableSet> TableBuilder::Build(std::span<const synth::WavetableFrame> frames,
                                                    int sampleRate) {
  auto set = std::make_unique<TableSet>();
  set->sampleRate_ = sampleRate;
  set->tables_.resize(static_cast<std::size_t>(kFrameCount * kOctaveCount));
  Plans& p = *plans_;
  constexpr float kScale = 1.0f / synth::kWavetableFrameSize;
  for (int f = 0; f < kFrameCount; ++f) {
    const bool drawn = static_cast<std::size_t>(f) < frames.size();
    for (int j = 0; j < synth::kWavetableFrameSize; ++j) {
      p.frame[static_cast<std::size_t>(j)] =
          drawn ? frames[static_cast<std::size_t>(f)][static_cast<std::size_t>(j)] : 0.0f;
    }
    fftwf_execute_dft_r2c(p.forward, p.frame.get(), p.spectrum.get());
    for (int octave = 0; octave < kOctaveCount; ++octave) {
      CycleTable& table = set->tables_[static_cast<std::size_t>(f * kOctaveCount + octave)];
      table.harmonics = HarmonicsFor(octave, sampleRate);
      table.size = TableSizeFor(table.harmonics);
      const auto bins = static_cast<std::size_t>(table.size / 2 + 1);
      // Without the constant part: a voice that starts or stops on an offset would click.
      std::fill_n(&p.scratch[0][0], 2 * bins, 0.0f);
      for (int h = 1; h <= table.harmonics; ++h) {
        p.scratch[h][0] = p.spectrum[h][0] * kScale;
        p.scratch[h][1] = p.spectrum[h][1] * kScale;
      }
      fftwf_execute_dft_c2r(p.inverse.at(table.size), p.scratch.get(), p.table.get());
      const auto n = static_cast<std::size_t>(table.size);
      table.values.resize(n + 3);
      table.values[0] = p.table[n - 1];
      std::copy_n(p.table.get(), n, table.values.begin() + 1);
      table.values[n + 1] = p.table[0];
      table.values[n + 2] = p.table[1];
    }
  }
  return set;
}

}  // namespace instrument
