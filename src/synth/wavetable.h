// Wavetable frames for synthesizers: each segment picture holds one drawn cycle, and a frame is
// that cycle stretched to the frame size synthesizers expect.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/gdi/picture.h"
#include "synth/synthesis.h"

namespace synth {

constexpr int kWavetableFrameSize = 2048;
using WavetableFrame = std::array<std::int16_t, kWavetableFrameSize>;

// The cycle drawn in a picture: its first sampleRate / 100 sound columns, each valued as "生成"
// values it (columns past the picture's edge are 0).
std::vector<std::int16_t> DrawnCycle(const gdi::Picture& picture, const CanvasGeometry& canvas,
                                     int sampleRate);

// Sample j is the straight line between cycle values floor(p) and floor(p) + 1 (the last joins
// the first) at p = j * N / 2048, rounded to the nearest integer: no ringing, and the frame's
// end joins its start. An empty cycle gives silence.
WavetableFrame StretchCycle(std::span<const std::int16_t> cycle);

}  // namespace synth
