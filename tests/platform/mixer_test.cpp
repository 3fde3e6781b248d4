// The mixer that the output stream's callback pulls, and the looping block as one of its sources,
// driven with a plain output buffer in place of the sound card.
#include "platform/audio/mixer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/audio/loop_source.h"

namespace {

// A source that adds the same value to every sample.
class Level : public audio::Source {
 public:
  explicit Level(float value) : value_(value) {}
  void AddTo(float* mix, std::uint32_t frames, int channels) noexcept override {
    for (std::uint32_t i = 0; i < frames * static_cast<std::uint32_t>(channels); ++i) {
      mix[i] += value_;
    }
    renders.fetch_add(1);
  }
  std::atomic<int> renders{0};

 private:
  float value_;
};

TEST(Mixer, AddsItsSourcesAndHoldsTheSumAtThe16BitEnds) {
  const struct {
    float a, b;
    std::int16_t expected;
    std::uint64_t clipped;
  } cases[] = {
      {1000.0f, -250.0f, 750, 0},
      {30000.0f, 30000.0f, 32767, 2 * 3000},  // never wraps to a negative value
      {-30000.0f, -30000.0f, -32768, 2 * 3000},
      {0.4f, 0.4f, 1, 0},  // rounded to the nearest
  };
  for (const auto& c : cases) {
    audio::Mixer mixer;
    Level a(c.a), b(c.b);
    ASSERT_TRUE(mixer.Attach(a));
    ASSERT_TRUE(mixer.Attach(b));
    EXPECT_FALSE(mixer.Attach(a));               // once only
    std::vector<std::int16_t> out(2 * 3000, 7);  // more frames than one chunk
    mixer.Mix(out.data(), 3000, 2);
    EXPECT_EQ(out.front(), c.expected);
    EXPECT_EQ(out.back(), c.expected);
    EXPECT_EQ(mixer.ClippedSamples(), c.clipped);
    mixer.Detach(a);
    mixer.Detach(b);
    mixer.Mix(out.data(), 3000, 2);
    EXPECT_EQ(out.back(), 0);  // nothing attached: silence
  }
}

// The loop alone comes out sample for sample as queued; a mono loop plays on both sides of a
// stereo stream, beside another source.
TEST(Mixer, TheLoopComesOutSampleForSample) {
  std::vector<std::int16_t> samples = {-32768, -1, 0, 1, 32767, 12345};
  audio::WaveHdr header;
  header.lpData = reinterpret_cast<char*>(samples.data());
  header.dwBufferLength = static_cast<std::uint32_t>(samples.size() * 2);
  header.dwFlags = audio::WHDR_PREPARED;

  audio::LoopSource loop;
  loop.Configure(1, nullptr);
  audio::Mixer mixer;
  mixer.Attach(loop);
  ASSERT_TRUE(loop.Queue().Push(&header));
  std::vector<std::int16_t> mono(6);
  mixer.Mix(mono.data(), 6, 1);
  EXPECT_EQ(mono, samples);

  header.dwFlags = audio::WHDR_PREPARED;
  ASSERT_TRUE(loop.Queue().Push(&header));
  Level other(100.0f);
  mixer.Attach(other);
  std::vector<std::int16_t> stereo(12);
  mixer.Mix(stereo.data(), 6, 2);
  const std::vector<std::int16_t> expected = {-32668, -32668, 99,    99,    100,   100,
                                              101,    101,    32767, 32767, 12445, 12445};
  EXPECT_EQ(stereo, expected);
}

// Once Detach returns the callback no longer touches the source, though it mixes on.
TEST(MixerThreads, ADetachedSourceIsNotRenderedAgain) {
  audio::Mixer mixer;
  Level kept(1.0f);
  mixer.Attach(kept);
  std::atomic<bool> done{false};
  std::thread callback([&] {
    std::vector<std::int16_t> out(512);
    while (!done.load()) mixer.Mix(out.data(), 256, 2);
  });
  for (int i = 0; i < 50; ++i) {
    Level passing(2.0f);
    mixer.Attach(passing);
    while (passing.renders.load() == 0) std::this_thread::yield();
    mixer.Detach(passing);
    const int renders = passing.renders.load();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    EXPECT_EQ(passing.renders.load(), renders);
  }
  done = true;
  callback.join();
  EXPECT_GT(kept.renders.load(), 50);
}

}  // namespace
