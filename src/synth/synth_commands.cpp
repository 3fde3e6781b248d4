// Generate, the interval and channel settings, "Rch" and New, and the two operations behind
// Generate: synthesis of the pictures into the block and the generated-waveform views.
#include <algorithm>
#include <array>
#include <string>

#include "app/main_form.h"
#include "editor/right_form.h"
#include "synth/synthesis.h"
#include "synth/waveform_view.h"

namespace {

constexpr char kBlockClearedText[] =
    "生成した波形データは初期化されました。\r\n再生を行う場合は再度生成を実行して下さい。";
constexpr char kOptimisingText[] = "最適化処理中...";
constexpr char kWriteBackFaultText[] =
    "例外エラーが発生しました。処理が正常に完了しなかった可能性があります。";

// The percentage comes first, followed by a fixed suffix; callers pass values from 5 to 100.
std::string ProgressText(int percent) {
  return std::to_string(percent) + "% 完了...";
}

// The ten pictures a window's thumbnails hold, in segment order.
std::array<const gdi::Picture*, kSegmentCount> Pictures(const EditorForm& form) {
  std::array<const gdi::Picture*, kSegmentCount> pictures{};
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    if (const auto& thumb = form.editor.SegmentThumbnails[i]) pictures[i] = &thumb->Picture();
  }
  return pictures;
}

// The canvas bounds come from the window's Image1 size, and the margins come from the shared
// state.
synth::CanvasGeometry Geometry(const EditorForm& form, const AppState& app) {
  return {form.Image1.Width(), form.Image1.Height(), app.CanvasLeftMargin, app.CanvasTopMargin};
}

}  // namespace

void TForm1::Button2Click() {
  // The refill reads the block while playback runs.
  if (IsPlaying()) {
    Memo1.Add("再生中は生成できません。");
    return;
  }
  StatusBar1.SetPanelText(1, "生成中...");
  // The channel count picks the synthesis layout; either way the view then draws copy 0, which
  // holds the finished block.
  if (ChannelCount() == 1) {
    SynthesizeMono();
    DrawGeneratedView(0, false);
  } else {
    SynthesizeStereo();
    DrawGeneratedView(0, true);
  }
  StatusBar1.SetPanelText(1, "OK");
}

void TForm1::SynthesizeMono() {
  // Layout {1, 0} makes every value one frame; picture i reports 10 * i + 10 percent, so the ten
  // pictures run from 10 to 100.
  synth::SynthesizeChannel(
      Pictures(*this), Geometry(*this, app), app.SampleRate, Interval().SamplesPerColumn(), {1, 0},
      app.BlockSamples[0],
      [this](int i) { StatusBar1.SetPanelText(0, ProgressText(10 * i + 10)); });
  // FinishBlock must follow synthesis: it replicates, copies and writes back what synthesis just
  // stored.
  FinishBlock(1);
  StatusBar1.SetPanelText(0, "");
}

void TForm1::SynthesizeStereo() {
  TForm2& right = *app.Form2;
  // Both windows' status bars show the same figure so that the stereo run reads as one task.
  const auto showBoth = [&](int percent) {
    StatusBar1.SetPanelText(0, ProgressText(percent));
    right.StatusBar1.SetPanelText(0, ProgressText(percent));
  };
  const int perColumn = Interval().SamplesPerColumn();
  BlockCopy& block = app.BlockSamples[0];
  // The left window writes the even indexes ({2, 0}) and reports 5 to 50 percent; the right
  // window's pass below writes the odd indexes into the same copy 0 and reports 55 to 100.
  synth::SynthesizeChannel(Pictures(*this), Geometry(*this, app), app.SampleRate, perColumn, {2, 0},
                           block, [&](int i) { showBoth(5 * i + 5); });
  synth::SynthesizeChannel(Pictures(right), Geometry(right, app), app.SampleRate, perColumn, {2, 1},
                           block, [&](int i) { showBoth(5 * i + 55); });
  FinishBlock(2);
  StatusBar1.SetPanelText(0, "");
  right.StatusBar1.SetPanelText(0, "");
}

// What follows the pictures in both layouts: the first tenth repeated in the "10 msec" interval,
// the second copy made equal to the first, and the write-back into a loaded file.
void TForm1::FinishBlock(int channels) {
  BlockCopy& block = app.BlockSamples[0];
  // A SamplesPerColumn of 1 marks the interval whose pictures cover only the first tenth of the
  // second.
  if (Interval().SamplesPerColumn() == 1) {
    synth::ReplicateFirstTenth(block, app.SampleRate, channels,
                               [this] { StatusBar1.SetPanelText(0, kOptimisingText); });
  }
  // The whole array is assigned only after replication, so both copies hold the finished block
  // before any write-back.
  app.BlockSamples[1] = block;
  WriteBackBlock();
}

// With a file loaded, the new block replaces the second it was loaded from.
void TForm1::WriteBackBlock() {
  // Drawing mode has no loaded data to update.
  if (app.LoadedDataBytes == 0) return;
  // A second counts the values of every channel, e.g. 2 * 44100 = 88200 for stereo;
  // LoadedDataBytes / 2 turns bytes into 16-bit values.
  const std::int64_t perSecond =
      static_cast<std::int64_t>(app.LoadedFormat.nChannels) * app.SampleRate;
  if (!synth::WriteBackBlock(app.BlockSamples[0], app.LoadedData, app.LoadedDataBytes / 2,
                             perSecond, app.CurrentBlock)) {
    Memo1.Add(kWriteBackFaultText);
  }
}

void TForm1::DrawGeneratedView(int copy, bool stereo) {
  const BlockCopy& block = app.BlockSamples[static_cast<std::size_t>(copy)];
  // The clamp to 48000 keeps one second of stereo (2 * 48000) within the 96000-value block, and it
  // turns a negative rate into 0, which the view treats as nothing to draw.
  const int rate = std::clamp(app.SampleRate, 0, kMaxSampleRate);
  const int scale = Interval().ViewScale();
  if (!stereo) {
    synth::DrawWaveformView(Image2.Canvas(), {block.data(), 1, rate}, rate, scale,
                            kGeneratedViewName);
    Image2.Repaint();
    return;
  }
  synth::DrawWaveformView(Image2.Canvas(), {block.data(), 2, rate}, rate, scale,
                          kGeneratedViewName);
  Image2.Repaint();
  ui::Image& rightView = app.Form2->Image2;
  // The right channel starts at index 1 and steps by 2 through the interleaved block.
  synth::DrawWaveformView(rightView.Canvas(), {block.data() + 1, 2, rate}, rate, scale,
                          std::string(kGeneratedViewName) + " Rch");
  rightView.Repaint();
}

void TForm1::RadioGroup1Click() {
  // A block that is still playing is handled through Button4Click before its contents are zeroed.
  if (IsPlaying()) Button4Click();
  ClearBlockSamples(app);
  editor.SetTimeLabels();
  app.Form2->editor.SetTimeLabels();
  Memo1.Add(kBlockClearedText);
}

void TForm1::RadioGroup2Click() {
  ClearBlockSamples(app);
  // With a file loaded the message is left out, and only the block is cleared.
  if (app.LoadedDataBytes == 0) Memo1.Add(kBlockClearedText);
  // A two-channel choice shows the right window through Rch1Click; one channel closes it.
  if (ChannelCount() == 2) {
    Rch1Click();
  } else {
    app.Form2->Close();
  }
}

void TForm1::Rch1Click() {
  if (ChannelCount() != 2) {
    Memo1.Add("ステレオ選択時のみ有効です。\r\n");
    return;
  }
  DrawGeneratedView(0, true);
  app.Form2->Show();
  app.Form2->BringToFront();
}

void TForm1::K3Click() {
  const int answer =
      boxes.Show("新規作成を行うと現在編集中のデータは初期化されます。よろしいですか？", Caption(),
                 ui::MB_YESNO | ui::MB_ICONINFORMATION);
  if (answer != ui::IDYES) return;

  TForm2& right = *app.Form2;
  app.SampleRate = kDefaultSampleRate;
  // Assigning a new selection runs the group's handler, as a user's choice would.
  RadioGroup1.SetItemIndex(1);
  RadioGroup2.SetItemIndex(0);
  TrackBar1.SetMax(0);
  TrackBar1.SetPosition(0);
  Label3.SetCaption("再生位置 0秒");
  // The block is cleared again after the group handlers have run, then the pictures are rebuilt
  // and the empty view is drawn.
  ClearBlockSamples(app);

  RebuildPictures(*this, right);
  DrawGeneratedView(0, ChannelCount() == 2);

  RadioGroup1.SetEnabled(true);
  RadioGroup2.SetEnabled(true);
  RadioGroup1.Repaint();
  RadioGroup2.Repaint();
  ScrollBox1.Repaint();
  right.ScrollBox1.Repaint();

  app.SelectedSegment = 0;
  app.SelectedSegmentR = 0;
  // Zero bytes returns to drawing mode, so a later Generate skips the write-back.
  app.LoadedDataBytes = 0;
  app.CurrentBlock = 0;
  StatusBar1.SetPanelText(2, "");
  Memo1.Add("新規作成しました。\r\n");
}
