// A window's segment pictures as files see them: the strip that holds the ten of a channel, and
// the canvas geometry that turns a picture into sound. The commands and the command line share it.
#pragma once

#include <array>
#include <vector>

#include "picturefile/picture_strip.h"
#include "state/segment_picture.h"
#include "synth/synthesis.h"
#include "synth/wavetable.h"

namespace commands {

inline constexpr picturefile::StripShape kSegmentStrip{kCanvasWidth, kCanvasHeight, kSegmentCount};
inline constexpr synth::CanvasGeometry kSegmentGeometry{kCanvasWidth, kCanvasHeight,
                                                        kCanvasLeftMargin, kCanvasTopMargin};

// One picture as a wavetable frame: the cycle drawn at `sampleRate`, stretched to the frame size.
inline synth::WavetableFrame PictureFrame(const gdi::Picture& picture, int sampleRate) {
  return synth::StretchCycle(synth::DrawnCycle(picture, kSegmentGeometry, sampleRate));
}

// A window's ten pictures as frames, as the wavetable export writes them and the instrument plays
// them; a picture that is not there gives a silent frame.
inline std::vector<synth::WavetableFrame> PictureFrames(
    const std::array<const gdi::Picture*, kSegmentCount>& pictures, int sampleRate) {
  std::vector<synth::WavetableFrame> frames(pictures.size(), synth::WavetableFrame{});
  for (std::size_t k = 0; k < pictures.size(); ++k) {
    if (pictures[k] != nullptr) frames[k] = PictureFrame(*pictures[k], sampleRate);
  }
  return frames;
}

}  // namespace commands
