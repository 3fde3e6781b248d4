// Where a sample lands in a segment picture when a loaded second is drawn.
#pragma once

#include <cstdint>

namespace render {

// 1 / 327.68 at 64-bit-mantissa precision: just below 100 / 32768, so that -32768 lands on row
// 219, inside the band that synthesis reads back, and not on 220.
constexpr long double kRowsPerUnit = 1.0L / 327.68;

// The row of sample s on a picture whose middle row is mid: mid - s * K, each step rounded to
// long double, truncated toward zero. Positive samples lie above the middle.
constexpr int SampleRow(int mid, int s) {
  const long double scaled = static_cast<long double>(s) * kRowsPerUnit;
  const long double row = static_cast<long double>(mid) - scaled;
  return static_cast<int>(row);
}

// SampleRow for every sample at one middle row, in integers, without a table to miss in the
// cache. A sample s lies at mid - 25 s / 8192 rows. Only where 8192 divides s does that fall on
// a whole row, and there the long double rounding decides: those eight rows are worked out as
// SampleRow works them. Every other sample lies strictly between two whole rows, and truncation
// toward zero takes the floor of a positive place and the floor plus one of a negative one.
class SampleRows {
 public:
  explicit SampleRows(int mid) : mid_(mid) {
    for (int i = 0; i < 8; ++i) onRows_[i] = SampleRow(mid, i * 8192 - 32768);
  }
  int Mid() const { return mid_; }
  int operator()(std::int16_t s) const {
    if (s % 8192 == 0) return onRows_[(s + 32768) / 8192];
    const int floor = mid_ + ((-25 * s) >> 13);  // >> floors negative values too
    return floor < 0 ? floor + 1 : floor;
  }

 private:
  int mid_;
  int onRows_[8];
};

}  // namespace render
