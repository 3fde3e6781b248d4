// Wavetable frames drawn into segment pictures to be redrawn. A frame becomes one cycle across
// the picture's sampleRate / 100 sound columns, each column inked so that 生成 reads back exactly
// its value, and joined to its neighbours as a pen line would be.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/gdi/picture.h"
#include "synth/synthesis.h"
#include "wavetablefile/wavetable_reader.h"

namespace wavetablefile {

// The row of each of the sampleRate / 100 sound columns (as many as the canvas holds) for
// `frame`: column c reads the frame at p = c * F / N, on the straight line between samples
// floor(p) and floor(p) + 1 (the last joins the first), and takes the scanned row whose value
// is nearest. A frame of 2048 samples that is exactly the export's stretch of a cycle of N
// values on those rows gives that cycle back, row for row: the stretch is undone, not read
// again between its samples, so that a picture survives the trip out and back in.
std::vector<int> ColumnRows(std::span<const std::int16_t> frame,
                            const synth::CanvasGeometry& canvas, int sampleRate);

// Draws the blank segment over `picture` and `frame` as one cycle on it: each column's lowest
// ink pixel on its row, and ink above it reaching up to one row below a higher neighbour.
void DrawFrame(gdi::Picture& picture, std::span<const std::int16_t> frame,
               const synth::CanvasGeometry& canvas, int sampleRate);

// The frame each of `pictureCount` pictures gets from a table of `frameCount` frames (more than
// one), or -1 for a picture to blank: frame k to picture k while they last, and from a table of
// more frames than pictures, frame round(k * (F - 1) / (pictureCount - 1)), the first and the
// last always among them.
std::vector<int> FramesOfPictures(int frameCount, int pictureCount);

// `table` drawn into a window's pictures as the import does: a single cycle replaces picture
// `selected` alone; a table of several frames fills them all (FramesOfPictures).
void DrawTable(const Wavetable& table, std::span<gdi::Picture* const> pictures, int selected,
               const synth::CanvasGeometry& canvas, int sampleRate);

}  // namespace wavetablefile
