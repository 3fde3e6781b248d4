/*
 * Turns the pictures of one or both editors into sample block copy 0 through
 * synth::SynthesizeChannel, with progress shown in status panel 0, and shows the state in panel 1.
 * Run chooses mono or stereo from the channel count and then redraws the generated views from copy
 * 0. FinishBlock follows both layouts. It replicates the first tenth when the interval is one
 * sample per column, makes copy 1 equal to copy 0, and writes the block back into a loaded file's
 * data.
 */
#include "commands/generate.h"

#include <string>

#include "commands/fault_texts.h"
#include "synth/synthesis.h"
#include "words/tr.h"

using words::Format;
using words::Tr;

namespace commands {

namespace {

std::string ProgressText(int percent) {
  // The doubled percent sign leaves a literal percent in the text: 40 gives "40% 完了...".
  return Format(Tr("%d%% 完了..."), percent);
}

// The canvas whose pictures are read: its size bounds the columns and rows that carry sound.
synth::CanvasGeometry Geometry(const SegmentEditor& editor, const AppState& app) {
  return {editor.Canvas().Width(), editor.Canvas().Height(), app.CanvasLeftMargin,
          app.CanvasTopMargin};
}

}  // namespace

void Generate::Run() {
  if (playback_.IsPlaying()) {
    controls_.log.Add(Tr("再生中は生成できません。"));
    return;
  }
  controls_.status.SetPanelText(1, Tr("生成中..."));
  const bool stereo = settings_.ChannelCount() == 2;
  if (stereo) {
    SynthesizeStereo();
  } else {
    SynthesizeMono();
  }
  views_.DrawGeneratedView(0, stereo);
  controls_.status.SetPanelText(1, "OK");
}

void Generate::SynthesizeMono() {
  // The callback turns index i into 10 * i + 10 percent: index 0 shows 10% and index 9 shows 100%.
  synth::SynthesizeChannel(
      left_.Pictures(), Geometry(left_, app_), app_.SampleRate,
      settings_.Interval().SamplesPerColumn(), audio::kMonoChannel, app_.BlockSamples[0],
      [this](int i) { controls_.status.SetPanelText(0, ProgressText(10 * i + 10)); });
  FinishBlock(1);
  controls_.status.SetPanelText(0, "");
}

void Generate::SynthesizeStereo() {
  const auto showBoth = [this](int percent) {
    controls_.status.SetPanelText(0, ProgressText(percent));
    controls_.rightStatus.SetPanelText(0, ProgressText(percent));
  };
  const int perColumn = settings_.Interval().SamplesPerColumn();
  BlockCopy& block = app_.BlockSamples[0];
  // Both channels write into the same block. The left pass maps index 0..9 to 5%..50% and the
  // right pass to 55%..100%, so one count spans both passes in both status bars.
  synth::SynthesizeChannel(left_.Pictures(), Geometry(left_, app_), app_.SampleRate, perColumn,
                           audio::kLeftChannel, block, [&](int i) { showBoth(5 * i + 5); });
  synth::SynthesizeChannel(right_.Pictures(), Geometry(right_, app_), app_.SampleRate, perColumn,
                           audio::kRightChannel, block, [&](int i) { showBoth(5 * i + 55); });
  FinishBlock(2);
  controls_.status.SetPanelText(0, "");
  controls_.rightStatus.SetPanelText(0, "");
}

void Generate::FinishBlock(int channels) {
  BlockCopy& block = app_.BlockSamples[0];
  // While replication runs, its callback puts the optimisation notice in panel 0. The callers
  // clear panel 0 after FinishBlock returns.
  if (settings_.Interval().SamplesPerColumn() == 1) {
    synth::ReplicateFirstTenth(block, app_.SampleRate, channels,
                               [this] { controls_.status.SetPanelText(0, Tr("最適化処理中...")); });
  }
  // The copy is made after replication, so copy 1 receives the finished block.
  app_.BlockSamples[1] = block;
  WriteBackBlock();
}

// With a file loaded, the new block replaces the second it was loaded from (CurrentBlock).
void Generate::WriteBackBlock() {
  // A zero byte count means no file data is loaded, so there is nothing to write back into.
  if (app_.LoadedDataBytes == 0) return;
  // Samples per second across all channels of the loaded format, for example 2 channels at 44100
  // gives 88200. The data length is passed in two-byte units.
  const std::int64_t perSecond =
      static_cast<std::int64_t>(app_.LoadedFormat.nChannels) * app_.SampleRate;
  // A false return is only logged; the generated block stays as it is.
  if (!synth::WriteBackBlock(app_.BlockSamples[0], app_.LoadedData, app_.LoadedDataBytes / 2,
                             perSecond, app_.CurrentBlock)) {
    controls_.log.Add(Tr(kProcessingIncompleteText));
  }
}

}  // namespace commands
