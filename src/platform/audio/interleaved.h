// How the program lays out sound in memory: one second is sampleRate frames, and a frame is one
// value in mono or two (left, then right) in stereo. The block, the file data, the playback
// buffers and the saved files all use this layout.
#pragma once

#include <algorithm>
#include <cstdint>

namespace audio {

// One channel of an interleaved block: every `stride`-th value from `offset`.
struct ChannelLayout {
  int stride = 1;
  int offset = 0;
};
inline constexpr ChannelLayout kMonoChannel{1, 0};
inline constexpr ChannelLayout kLeftChannel{2, 0};
inline constexpr ChannelLayout kRightChannel{2, 1};

// Second p of data holding `total` values, n values a second, starts at value n * p. The number
// of its values that the data holds: n, fewer for a last partial second, 0 past the end.
constexpr std::int64_t SecondValueCount(std::int64_t n, std::int64_t p, std::int64_t total) {
  const std::int64_t start = n * p;
  if (n <= 0 || p < 0 || start >= total) return 0;
  return std::min(n, total - start);
}

}  // namespace audio
