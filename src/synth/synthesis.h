// Turning painted segment pictures into samples. Each sound column of a picture gives one value,
// from its lowest ink pixel in the scanned rows, stored once or ten times; the ten pictures of a
// channel follow one another in time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/audio/interleaved.h"
#include "platform/gdi/picture.h"

namespace synth {

// The sample of an ink pixel `rowsAboveCentre` rows above the centre row: 327.68 sample units a
// row, full scale (32767) at 100 rows, computed the way the block has always been made.
std::int16_t RowAmplitude(int rowsAboveCentre);

// The canvas whose pictures are read: its size bounds the sound columns (leftMargin to width - 1)
// and the scanned rows (topMargin to height - topMargin - 1) and puts the centre row at height / 2.
struct CanvasGeometry {
  int width = 0;
  int height = 0;
  int leftMargin = 0;
  int topMargin = 0;
};

// Values the sound columns of pictures on one canvas: a column's sample comes from its lowest ink
// pixel in the scanned rows, or is 0 when it has none.
class ColumnReader {
 public:
  explicit ColumnReader(const CanvasGeometry& canvas);
  std::int16_t Value(const gdi::Picture& picture, int x) const {
    const gdi::Color* pixels = picture.Data();
    const auto stride = static_cast<std::size_t>(picture.Width());
    const int bottom = std::min(lastRow_, picture.Height() - 1);
    // The lowest ink pixel decides: scanning up from the bottom, the first one found.
    for (int y = bottom; y >= top_; --y) {
      if (pixels[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)] ==
          gdi::kBlack) {
        return rowValue_[static_cast<std::size_t>(y)];
      }
    }
    return 0;
  }

 private:
  int top_;
  int lastRow_;
  std::vector<std::int16_t> rowValue_;  // the scanned rows' samples, indexed by row
};

// Values every sound column of each picture and writes it `samplesPerColumn` times into `block`
// at the channel's indexes; picture i starts at frame samplesPerColumn * (i * sampleRate / 100).
// A missing picture (null) writes nothing. Frames no column reaches keep what they held; values
// past the end of `block` are dropped. `afterPicture(i)` runs once picture i is written.
void SynthesizeChannel(std::span<const gdi::Picture* const> pictures, const CanvasGeometry& canvas,
                       int sampleRate, int samplesPerColumn, audio::ChannelLayout layout,
                       std::span<std::int16_t> block, const std::function<void(int)>& afterPicture);

// In the "10 msec" interval the pictures fill only the first tenth of the second: it is copied to
// the nine tenths after it, each starting at channels * (l * sampleRate / 10). `afterCopy` runs
// after each of the nine.
void ReplicateFirstTenth(std::span<std::int16_t> block, int sampleRate, int channels,
                         const std::function<void()>& afterCopy);

// The block replaces second `second` of loaded file data that declares `declaredValues` values,
// `valuesPerSecond` to a second: only values inside the declared data are written. False when
// `data` holds fewer values than declared and the copy had to stop early.
bool WriteBackBlock(std::span<const std::int16_t> block, std::span<std::int16_t> data,
                    std::int64_t declaredValues, std::int64_t valuesPerSecond, std::int64_t second);

}  // namespace synth
