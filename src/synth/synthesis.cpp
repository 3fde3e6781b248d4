/*
 * Turns segment pictures into 16-bit samples and reuses the result. A ColumnReader precomputes
 * each scanned row's amplitude once per canvas, and SynthesizeChannel uses it to value every sound
 * column and spread the value over the block at a channel's stride. ReplicateFirstTenth and
 * WriteBackBlock then work on the finished block: the first repeats its opening tenth, and the
 * second copies it into loaded file data.
 */
#include "synth/synthesis.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace synth {

std::int16_t RowAmplitude(int rowsAboveCentre) {
  // Truncating before scaling keeps the fixed 327.68 step, e.g. 50 rows gives 16384 and 99 rows
  // gives 32440.
  const double v = std::trunc(static_cast<double>(rowsAboveCentre) * 327.68);
  float a = static_cast<float>(v) / 32768.0f;
  if (a > 1.0f) a = 1.0f;
  if (a < -1.0f) a = -1.0f;
  float m = a * 32768.0f;
  // At 100 rows a becomes 1.0 and m reaches 32768, which int16 cannot hold, so it is capped at
  // 32767; -100 rows gives -32768, which fits.
  if (m == 32768.0f) m = 32767.0f;
  return static_cast<std::int16_t>(m);
}

ColumnReader::ColumnReader(const CanvasGeometry& canvas)
    : top_(std::max(canvas.topMargin, 0)),
      lastRow_(canvas.height - canvas.topMargin - 1),
      rowValue_(static_cast<std::size_t>(std::max(canvas.height, 0)), 0) {
  // With the centre at 120, row 20 is 100 rows above and gets 32767, and row 219 gets -32440.
  const int centre = canvas.height / 2;
  for (int y = top_; y <= lastRow_; ++y) {
    rowValue_[static_cast<std::size_t>(y)] = RowAmplitude(centre - y);
  }
}

void SynthesizeChannel(std::span<const gdi::Picture* const> pictures, const CanvasGeometry& canvas,
                       int sampleRate, int samplesPerColumn, audio::ChannelLayout layout,
                       std::span<std::int16_t> block,
                       const std::function<void(int)>& afterPicture) {
  const ColumnReader columns(canvas);
  const auto blockSize = static_cast<std::int64_t>(block.size());
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    if (const gdi::Picture* picture = pictures[i]) {
      const int columnEnd = std::min(canvas.width, picture->Width());
      // Each picture's start is a whole count of hundredths of a second, e.g. picture 3 at 44100
      // Hz starts at 3 * 44100 / 100 = 1323 frames, times samplesPerColumn.
      const std::int64_t segmentOffset = static_cast<std::int64_t>(samplesPerColumn) *
                                         ((static_cast<std::int64_t>(i) * sampleRate) / 100);
      for (int x = std::max(canvas.leftMargin, 0); x < columnEnd; ++x) {
        const std::int16_t value = columns.Value(*picture, x);
        // The frame index is scaled by the stride and shifted by the offset, so the right channel
        // of {2, 1} lands on odd indexes.
        const std::int64_t first =
            (static_cast<std::int64_t>(x - canvas.leftMargin) * samplesPerColumn + segmentOffset) *
                layout.stride +
            layout.offset;
        // A column whose first index falls outside the block writes nothing.
        if (first < 0 || first >= blockSize) continue;
        // The column's frames that the block holds; those past its end are dropped.
        const std::int64_t count = std::min<std::int64_t>(
            samplesPerColumn, (blockSize - first + layout.stride - 1) / layout.stride);
        std::int16_t* out = block.data() + first;
        for (std::int64_t k = 0; k < count; ++k) out[k * layout.stride] = value;
      }
    }
    // Progress is reported for every index, including null pictures, so callers' percentages still
    // reach their last step.
    if (afterPicture) afterPicture(static_cast<int>(i));
  }
}

void ReplicateFirstTenth(std::span<std::int16_t> block, int sampleRate, int channels,
                         const std::function<void()>& afterCopy) {
  // At 44100 Hz stereo one tenth is 2 * 4410 = 8820 values.
  const std::size_t length =
      static_cast<std::size_t>(channels) * static_cast<std::size_t>(sampleRate / 10);
  for (int l = 1; l <= 9; ++l) {
    const std::size_t destination =
        static_cast<std::size_t>(channels) * static_cast<std::size_t>((l * sampleRate) / 10);
    // Each destination is at least one tenth in, so the source never overlaps it; the count
    // shrinks, down to 0, where the block ends.
    const std::size_t count = std::min(length, block.size() - std::min(destination, block.size()));
    std::copy_n(block.begin(), count, block.begin() + static_cast<std::ptrdiff_t>(destination));
    if (afterCopy) afterCopy();
  }
}

bool WriteBackBlock(std::span<const std::int16_t> block, std::span<std::int16_t> data,
                    std::int64_t declaredValues, std::int64_t valuesPerSecond,
                    std::int64_t second) {
  const std::int64_t start = valuesPerSecond * second;
  // The count is also capped at the block size, so the block never supplies more values than it
  // holds.
  const std::int64_t count =
      std::min(audio::SecondValueCount(valuesPerSecond, second, declaredValues),
               static_cast<std::int64_t>(block.size()));
  // An empty second has nothing to write and counts as success.
  if (count == 0) return true;
  const std::int64_t stored =
      std::clamp<std::int64_t>(static_cast<std::int64_t>(data.size()) - start, 0, count);
  std::copy_n(block.begin(), stored, data.begin() + static_cast<std::ptrdiff_t>(start));
  return stored == count;
}

}  // namespace synth
