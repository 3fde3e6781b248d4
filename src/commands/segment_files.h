// A window's segment pictures as files see them: the strip that holds the ten of a channel, and
// the canvas geometry that turns a picture into sound. The commands and the command line share it.
#pragma once

#include "picturefile/picture_strip.h"
#include "state/segment_picture.h"
#include "synth/synthesis.h"

namespace commands {

inline constexpr picturefile::StripShape kSegmentStrip{kCanvasWidth, kCanvasHeight, kSegmentCount};
inline constexpr synth::CanvasGeometry kSegmentGeometry{kCanvasWidth, kCanvasHeight,
                                                        kCanvasLeftMargin, kCanvasTopMargin};

}  // namespace commands
