// The instrument's costs: rebuilding every table after a stroke, and rendering sustained voices,
// from which the voices one core plays in real time follow.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "instrument/band_limited_tables.h"
#include "instrument/engine.h"

namespace {

// Ten different drawn cycles, as ten pictures would give.
std::vector<synth::WavetableFrame> TenCycles(int rate) {
  std::vector<synth::WavetableFrame> frames;
  const int columns = rate / 100;
  for (int f = 0; f < instrument::kFrameCount; ++f) {
    std::vector<std::int16_t> cycle(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) {
      const double x = 2 * std::numbers::pi * c / columns;
      cycle[static_cast<std::size_t>(c)] =
          static_cast<std::int16_t>(std::lround(15000 * std::sin(x) + 1000 * f * std::sin(7 * x)));
    }
    frames.push_back(synth::StretchCycle(cycle));
  }
  return frames;
}

void BM_RebuildAllTables(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  const auto frames = TenCycles(rate);
  instrument::TableBuilder builder;
  for (auto _ : state) {
    auto tables = builder.Build(frames, rate);
    benchmark::DoNotOptimize(tables.get());
  }
}
BENCHMARK(BM_RebuildAllTables)->Arg(44100)->Arg(48000)->Unit(benchmark::kMillisecond);

// `voices` notes held across the keyboard at a position between two pictures (two tables read per
// sample), in blocks of 256 frames at 48000 Hz. "realtime_voices" is how many such voices one
// core renders as fast as they play.
void BM_RenderSustainedVoices(benchmark::State& state) {
  constexpr int kRate = 48000;
  constexpr std::uint32_t kBlock = 256;
  const int voices = static_cast<int>(state.range(0));
  instrument::Engine engine;
  instrument::TableBuilder builder;
  engine.Tables().Offer(builder.Build(TenCycles(kRate), kRate));
  engine.SetPosition(3.5);
  for (int v = 0; v < voices; ++v) {
    engine.Queue(instrument::Engine::kUserInterface)
        .Push({0, 0x90, static_cast<std::uint8_t>(36 + v * 3), 100});
  }
  std::vector<float> block(2 * kBlock);
  engine.Render(block.data(), kBlock);
  for (auto _ : state) {
    engine.Render(block.data(), kBlock);
    benchmark::DoNotOptimize(block.data());
  }
  const double blocks = static_cast<double>(state.iterations());
  state.counters["realtime_voices"] =
      benchmark::Counter(blocks * kBlock * voices / kRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderSustainedVoices)->Arg(1)->Arg(16);

}  // namespace
