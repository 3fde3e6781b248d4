/*
 * Draws one copy of the sample block into the main window's view (its left channel in stereo, its
 * mono channel otherwise) and, in stereo only, its right channel into the right window's view.
 * Both views use the same clamped rate and interval scale.
 */
#include "commands/generated_views.h"

#include <algorithm>
#include <string>

#include "editor/editor_form.h"
#include "synth/waveform_view.h"

namespace commands {

void GeneratedViews::DrawGeneratedView(int copy, bool stereo) {
  const BlockCopy& block = app_.BlockSamples[static_cast<std::size_t>(copy)];
  const int rate = std::clamp(app_.SampleRate, 0, kMaxSampleRate);
  const int scale = settings_.Interval().ViewScale();
  synth::DrawWaveformView(mainView_.Canvas(), block,
                          stereo ? audio::kLeftChannel : audio::kMonoChannel, rate, scale,
                          GeneratedViewName());
  mainView_.Repaint();
  if (!stereo) return;
  synth::DrawWaveformView(rightView_.Canvas(), block, audio::kRightChannel, rate, scale,
                          GeneratedViewName() + " Rch");
  rightView_.Repaint();
}

}  // namespace commands
