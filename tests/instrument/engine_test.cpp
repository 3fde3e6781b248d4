// The instrument rendered offline: pitch, band limit, clean starts and ends, the voice rules, and
// events that take effect on their own frame.
#include "instrument/engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>

#include "instrument/pitch.h"
#include "instrument_fixture.h"

namespace {

using instrument::Engine;
using instrument_fixture::Post;
using instrument_fixture::RenderLeft;

constexpr std::size_t kAnalysed = 65536;

// Renders one held note and returns the part after its attack.
std::vector<float> SteadyNote(Engine& engine, int note, int velocity = 100) {
  Post(engine, 0, 0x90, static_cast<std::uint8_t>(note), static_cast<std::uint8_t>(velocity));
  RenderLeft(engine, 4096);
  return RenderLeft(engine, kAnalysed);
}

TEST(Instrument, PlaysEachNoteAtItsEqualTemperedPitch) {
  for (const int rate : {44100, 48000}) {
    for (const int note : {21, 33, 45, 57, 60, 69, 81, 93, 105}) {
      Engine engine;
      instrument_fixture::Offer(
          engine, instrument_fixture::TenFrames(instrument_fixture::CosineCycle(rate / 100, 20000)),
          rate);
      const double expected = instrument::NoteFrequency(note);
      const double measured = instrument_fixture::PeakFrequency(SteadyNote(engine, note), rate);
      EXPECT_NEAR(measured / expected, 1.0, 2e-4) << "note " << note << " at " << rate << " Hz";
    }
  }
  EXPECT_DOUBLE_EQ(instrument::NoteFrequency(69), 440.0);
}

// A saw's harmonics fall slowly: every octave's table must stop below the Nyquist frequency, and
// the reads between its points must not fold images back.
TEST(Instrument, ASawHasNoComponentWithin90DbOfItsFundamentalThatIsNotAHarmonic) {
  for (const int rate : {44100, 48000}) {
    const auto frames = instrument_fixture::TenFrames(instrument_fixture::SawCycle(rate / 100));
    instrument::TableBuilder builder;
    double worstOverall = -400;
    int worstNote = 0;
    for (int note = 24; note <= 108; ++note) {  // C1 to C8
      Engine engine;
      engine.Tables().Offer(builder.Build(frames, rate));
      const std::vector<float> sound = SteadyNote(engine, note);
      const double worst =
          instrument_fixture::WorstNonHarmonicDb(sound, rate, instrument::NoteFrequency(note));
      if (worst > worstOverall) {
        worstOverall = worst;
        worstNote = note;
      }
    }
    EXPECT_LT(worstOverall, -90.0) << "note " << worstNote << " at " << rate << " Hz";
    std::printf(
        "%d Hz: the strongest non-harmonic component lies %.1f dB below the fundamental "
        "(note %d)\n",
        rate, -worstOverall, worstNote);
  }
}

TEST(Instrument, KeepsOnlyTheHarmonicsBelowHalfTheRateAtEachOctavesTop) {
  const struct {
    int octave;
    int rate;
    int harmonics;
  } cases[] = {
      {0, 48000, 1023},  // 16.35 Hz: more than a frame holds
      {4, 44100, 84},    // 261.6 Hz: 84 * 261.6 = 21976 < 22050
      {7, 48000, 11},    // 2093 Hz: 11 * 2093 = 23023 < 24000, 12 * 2093 > 24000
      {10, 44100, 1},    // 16744 Hz: only the fundamental
  };
  for (const auto& c : cases) {
    EXPECT_EQ(instrument::HarmonicsFor(c.octave, c.rate), c.harmonics) << "octave " << c.octave;
  }
  EXPECT_EQ(instrument::OctaveFor(instrument::NoteFrequency(60)), 4);  // C4 tops octave 4
  EXPECT_EQ(instrument::OctaveFor(instrument::NoteFrequency(61)), 5);
  EXPECT_EQ(instrument::OctaveFor(instrument::NoteFrequency(127)), 10);
}

// A cosine starts at its peak: without the attack the first sample would jump to full height.
TEST(Instrument, NotesStartAndEndWithoutAStep) {
  constexpr int kRate = 48000;
  constexpr double kAmplitude = 30000;
  Engine engine;
  engine.SetVolume(1.0f);
  instrument_fixture::Offer(
      engine, instrument_fixture::TenFrames(instrument_fixture::CosineCycle(480, kAmplitude)),
      kRate);
  const int note = 81;  // 880 Hz
  Post(engine, 100, 0x90, note, 127);
  Post(engine, 100 + kRate / 2, 0x80, note, 0);
  const std::vector<float> sound = RenderLeft(engine, kRate);
  // The largest step a steady 880 Hz cosine takes between two samples.
  const double slope = 2 * std::numbers::pi * 880.0 / kRate * kAmplitude;
  double largest = 0;
  for (std::size_t i = 1; i < sound.size(); ++i) {
    largest = std::max(largest, static_cast<double>(std::fabs(sound[i] - sound[i - 1])));
  }
  EXPECT_LT(largest, slope * 1.05);
  EXPECT_LT(std::fabs(sound[100]), kAmplitude / 200);  // the first sample of the note
  // Silent before the note and 30 ms after its release.
  EXPECT_EQ(sound[99], 0.0f);
  EXPECT_EQ(sound[100 + kRate / 2 + kRate * 31 / 1000], 0.0f);
  EXPECT_GT(std::fabs(sound[100 + kRate / 2 + kRate * 20 / 1000]), 0.0f);
}

TEST(Instrument, ANoteStartsOnItsOwnFrameWhateverTheBlocks) {
  const auto frames = instrument_fixture::TenFrames(instrument_fixture::CosineCycle(480, 20000));
  std::vector<std::vector<float>> renders;
  for (const std::uint32_t block : {64u, 256u, 1000u, 4096u}) {
    Engine engine;
    instrument_fixture::Offer(engine, frames, 48000);
    Post(engine, 1234, 0x90, 60, 100);
    Post(engine, 5000, 0xB0, 1, 64);  // the wheel moves the position on its frame
    Post(engine, 7000, 0xE0, 0, 0x60);
    Post(engine, 9001, 0x80, 60, 0);
    renders.push_back(RenderLeft(engine, 12000, block));
    const auto first = std::find_if(renders.back().begin(), renders.back().end(),
                                    [](float x) { return x != 0.0f; });
    EXPECT_EQ(first - renders.back().begin(), 1234) << "blocks of " << block;
  }
  for (std::size_t i = 1; i < renders.size(); ++i) EXPECT_EQ(renders[i], renders[0]);
}

TEST(Instrument, TheSeventeenthNoteStealsTheOldest) {
  Engine engine;
  instrument_fixture::Offer(
      engine, instrument_fixture::TenFrames(instrument_fixture::CosineCycle(480, 1000)), 48000);
  for (int i = 0; i < 17; ++i) Post(engine, static_cast<std::uint64_t>(i), 0x90, 40 + i, 100);
  RenderLeft(engine, 480);  // 10 ms: the stolen voice has faded out
  EXPECT_EQ(engine.SoundingVoices(), 16);
  EXPECT_FALSE(engine.NoteSounding(40));
  for (int i = 1; i < 17; ++i) EXPECT_TRUE(engine.NoteSounding(40 + i)) << 40 + i;
  // Hundreds at once leave sixteen, the newest.
  for (int i = 0; i < 300; ++i) Post(engine, 480, 0x90, static_cast<std::uint8_t>(i % 128), 90);
  RenderLeft(engine, 480);
  EXPECT_EQ(engine.SoundingVoices(), 16);
  for (int note = 284 % 128; note < 300 % 128; ++note) EXPECT_TRUE(engine.NoteSounding(note));
}

TEST(Instrument, TheSustainPedalHoldsReleasedNotesUntilItLifts) {
  Engine engine;
  instrument_fixture::Offer(
      engine, instrument_fixture::TenFrames(instrument_fixture::CosineCycle(480, 1000)), 48000);
  Post(engine, 0, 0x90, 60, 100);
  Post(engine, 10, 0xB0, 64, 127);
  Post(engine, 20, 0x80, 60, 0);
  Post(engine, 30, 0x91, 62, 100);  // another channel: its pedal is up
  Post(engine, 40, 0x81, 62, 0);
  RenderLeft(engine, 4800);
  EXPECT_TRUE(engine.NoteSounding(60));
  EXPECT_FALSE(engine.NoteSounding(62));
  Post(engine, 4800, 0xB0, 64, 0);
  RenderLeft(engine, 4800);
  EXPECT_FALSE(engine.NoteSounding(60));
  // A note-off without its note-on, All Notes Off and All Sound Off leave nothing sounding.
  Post(engine, 9600, 0x80, 70, 0);
  Post(engine, 9600, 0x90, 64, 100);
  Post(engine, 9600, 0x92, 65, 100);
  Post(engine, 9700, 0xB0, 123, 0);
  Post(engine, 9700, 0xB2, 120, 0);
  RenderLeft(engine, 4800);
  EXPECT_EQ(engine.SoundingVoices(), 0);
}

TEST(Instrument, PitchBendCoversTwoSemitonesEitherWay) {
  const struct {
    std::uint8_t lsb, msb;
    double semitones;
  } cases[] = {{0x7F, 0x7F, 2.0 * 8191 / 8192}, {0, 0, -2.0}, {0, 0x40, 0.0}, {0, 0x60, 1.0}};
  for (const auto& c : cases) {
    Engine engine;
    instrument_fixture::Offer(
        engine, instrument_fixture::TenFrames(instrument_fixture::CosineCycle(480, 20000)), 48000);
    Post(engine, 0, 0xE3, c.lsb, c.msb);
    Post(engine, 0, 0x93, 69, 100);
    const double measured = instrument_fixture::PeakFrequency(RenderLeft(engine, kAnalysed), 48000);
    EXPECT_NEAR(measured, instrument::NoteFrequency(69 + c.semitones), 0.05)
        << c.semitones << " semitones";
  }
}

TEST(Instrument, ThePositionBlendsNeighbouringPictures) {
  // Picture 1 holds a cosine, picture 2 silence: position 1.5 plays the cosine at half height.
  std::vector<synth::WavetableFrame> frames(instrument::kFrameCount);
  frames[0] = synth::StretchCycle(instrument_fixture::CosineCycle(480, 20000));
  const auto peak = [&](double position) {
    Engine engine;
    instrument_fixture::Offer(engine, frames, 48000);
    engine.SetVolume(1.0f);
    engine.SetPosition(position);
    Post(engine, 0, 0x90, 69, 127);
    const std::vector<float> sound = RenderLeft(engine, 9600);
    return *std::max_element(sound.begin() + 4800, sound.end());
  };
  EXPECT_NEAR(peak(1.0), 20000, 100);
  EXPECT_NEAR(peak(1.5), 10000, 100);
  EXPECT_EQ(peak(2.0), 0.0f);
  EXPECT_NEAR(peak(0.2), 20000, 100);  // clamped to picture 1
}

TEST(Instrument, TheMixSaturatesSmoothlyAndNeverPassesFullScale) {
  Engine engine;
  engine.SetVolume(1.0f);
  instrument_fixture::Offer(
      engine, instrument_fixture::TenFrames(instrument_fixture::CosineCycle(480, 32000)), 48000);
  for (int i = 0; i < 16; ++i) Post(engine, 0, 0x90, static_cast<std::uint8_t>(69), 127);
  const std::vector<float> sound = RenderLeft(engine, 4800);
  const float loudest = *std::max_element(
      sound.begin(), sound.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
  EXPECT_GT(std::fabs(loudest), instrument::kKnee);
  EXPECT_LE(std::fabs(loudest), instrument::kFullScale);
  EXPECT_GT(engine.SaturatedBlocks(), 0u);
}

// New tables arrive while notes sound; the old ones are freed on this thread, never the sound's.
TEST(InstrumentThreads, TablesSwapWhileNotesSound) {
  Engine engine;
  instrument_fixture::Offer(
      engine, instrument_fixture::TenFrames(instrument_fixture::CosineCycle(480, 1000)), 48000);
  for (int i = 0; i < 8; ++i) Post(engine, 0, 0x90, static_cast<std::uint8_t>(48 + i), 100);
  std::atomic<bool> done{false};
  std::thread sound([&] {
    std::vector<float> block(512);
    while (!done.load()) engine.Render(block.data(), 256);
  });
  instrument::TableBuilder builder;
  for (int i = 0; i < 40; ++i) {
    engine.Tables().Offer(builder.Build(
        instrument_fixture::TenFrames(instrument_fixture::CosineCycle(480, 1000 + 500 * i)),
        48000));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const std::uint64_t before = engine.Now();
  while (engine.Now() < before + 2048) std::this_thread::yield();
  done = true;
  sound.join();
  EXPECT_EQ(engine.SoundingVoices(), 8);
}

}  // namespace
