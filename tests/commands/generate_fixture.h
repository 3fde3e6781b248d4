// Small helpers the command tests share: ink in a stored picture, Generate with the two-copies
// check, and a window's view.
#pragma once

#include <gtest/gtest.h>

#include "support/test_world.h"
#include "synth/curve_pixels.h"

namespace synth_test {

// Paints one ink pixel straight into segment picture i, as the pen would leave it.
inline void Ink(EditorForm& f, int segment, int x, int y) {
  Thumb(f, segment).SetPixel(x, y, gdi::kBlack);
}

inline const BlockCopy& Block(TestWorld& w) {
  return w.app.BlockSamples[0];
}

// Clicks "生成" and checks that both copies came out the same.
inline void Generate(TestWorld& w) {
  w.form1.Button2.Click();
  EXPECT_TRUE(w.app.BlockSamples[0] == w.app.BlockSamples[1]) << "the two copies differ";
}

inline const gdi::Picture& View(EditorForm& f) {
  return f.Image2.Picture();
}

}  // namespace synth_test
