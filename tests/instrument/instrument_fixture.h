// Frames, renders and spectra for the instrument's tests and benchmarks.
#pragma once

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <vector>

#include "instrument/band_limited_tables.h"
#include "instrument/engine.h"
#include "synth/wavetable.h"

namespace instrument_fixture {

// A cycle of `columns` values as a picture column reads them: a saw rises from the bottom of the
// drawing zone to its top and jumps back once per cycle.
inline std::vector<std::int16_t> SawCycle(int columns) {
  std::vector<std::int16_t> cycle(static_cast<std::size_t>(columns));
  for (int c = 0; c < columns; ++c) {
    cycle[static_cast<std::size_t>(c)] =
        static_cast<std::int16_t>(-32000 + 64000LL * c / (columns - 1));
  }
  return cycle;
}

inline std::vector<std::int16_t> CosineCycle(int columns, double amplitude) {
  std::vector<std::int16_t> cycle(static_cast<std::size_t>(columns));
  for (int c = 0; c < columns; ++c) {
    cycle[static_cast<std::size_t>(c)] = static_cast<std::int16_t>(
        std::lround(amplitude * std::cos(2 * std::numbers::pi * c / columns)));
  }
  return cycle;
}

// Ten frames, each the given cycle stretched as the wavetable export stretches it.
inline std::vector<synth::WavetableFrame> TenFrames(const std::vector<std::int16_t>& cycle) {
  return std::vector<synth::WavetableFrame>(instrument::kFrameCount, synth::StretchCycle(cycle));
}

inline void Offer(instrument::Engine& engine, const std::vector<synth::WavetableFrame>& frames,
                  int rate) {
  instrument::TableBuilder builder;
  engine.Tables().Offer(builder.Build(frames, rate));
}

inline void Post(instrument::Engine& engine, std::uint64_t frame, int status, int d1, int d2) {
  engine.Queue(instrument::Engine::kUserInterface)
      .Push({frame, static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(d1),
             static_cast<std::uint8_t>(d2)});
}

// The left channel of `frames` frames rendered in blocks of `block`.
inline std::vector<float> RenderLeft(instrument::Engine& engine, std::size_t frames,
                                     std::uint32_t block = 256) {
  std::vector<float> left;
  left.reserve(frames);
  std::vector<float> stereo(2 * block);
  while (left.size() < frames) {
    const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(block, frames - left.size()));
    engine.Render(stereo.data(), n);
    for (std::uint32_t i = 0; i < n; ++i) left.push_back(stereo[2 * i]);
  }
  return left;
}

// The magnitude spectrum of `signal` under a Kaiser window (beta 20: side lobes near -150 dB, a
// main lobe some 7 bins either side), in dB relative to the strongest bin.
inline std::vector<double> SpectrumDb(const std::vector<float>& signal) {
  const std::size_t n = signal.size();
  static std::vector<double> window;
  if (window.size() != n) {
    constexpr double kBeta = 20.0;
    const double norm = std::cyl_bessel_i(0.0, kBeta);
    window.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      const double r = 2.0 * static_cast<double>(i) / static_cast<double>(n - 1) - 1.0;
      window[i] = std::cyl_bessel_i(0.0, kBeta * std::sqrt(1.0 - r * r)) / norm;
    }
  }
  std::vector<double> in(n);
  for (std::size_t i = 0; i < n; ++i) in[i] = signal[i] * window[i];
  std::vector<std::complex<double>> out(n / 2 + 1);
  fftw_plan plan = fftw_plan_dft_r2c_1d(static_cast<int>(n), in.data(),
                                        reinterpret_cast<fftw_complex*>(out.data()), FFTW_ESTIMATE);
  fftw_execute(plan);
  fftw_destroy_plan(plan);
  std::vector<double> db(out.size());
  double peak = 0;
  for (const auto& c : out) peak = std::max(peak, std::abs(c));
  for (std::size_t k = 0; k < out.size(); ++k) {
    db[k] = 20.0 * std::log10(std::max(std::abs(out[k]), 1e-300) / peak);
  }
  return db;
}

// The strongest frequency, between bins by a parabola through the peak's three log magnitudes.
inline double PeakFrequency(const std::vector<float>& signal, int rate) {
  const std::vector<double> db = SpectrumDb(signal);
  const auto k = static_cast<std::size_t>(std::max_element(db.begin() + 1, db.end()) - db.begin());
  const double a = db[k - 1], b = db[k], c = db[k + 1];
  const double offset = 0.5 * (a - c) / (a - 2 * b + c);
  return (static_cast<double>(k) + offset) * rate / static_cast<double>(signal.size());
}

// The strongest component, in dB below the fundamental, that is not a harmonic of `fundamental`:
// bins further than `guard` bins from every multiple of it.
inline double WorstNonHarmonicDb(const std::vector<float>& signal, int rate, double fundamental,
                                 double guard = 9.0) {
  const std::vector<double> db = SpectrumDb(signal);
  const double binHz = static_cast<double>(rate) / static_cast<double>(signal.size());
  const auto fundamentalBin = static_cast<std::size_t>(std::lround(fundamental / binHz));
  double fundamentalDb = -400;
  for (std::size_t k = fundamentalBin - 3; k <= fundamentalBin + 3; ++k) {
    fundamentalDb = std::max(fundamentalDb, db[k]);
  }
  double worst = -400;
  for (std::size_t k = 0; k < db.size(); ++k) {
    const double hz = static_cast<double>(k) * binHz;
    const double harmonic = std::round(hz / fundamental);
    if (std::fabs(hz - harmonic * fundamental) / binHz <= guard) continue;
    worst = std::max(worst, db[k]);
  }
  return worst - fundamentalDb;
}

}  // namespace instrument_fixture
