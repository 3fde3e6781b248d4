#include "commands/block_loading.h"

#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "commands/fault_texts.h"
#include "platform/audio/interleaved.h"
#include "render/segment_render.h"
#include "words/tr.h"

using words::Format;
using words::Tr;

namespace commands {

namespace {

// Draws segment k of one channel of the block straight onto the stored picture k of `editor`. It
// ends as it would if the canvas took the picture, drew and gave it back, without the two copies.
// Touches only that picture, so the two windows' pictures can be drawn at once.
void DrawIntoThumbnail(SegmentEditor& editor, const AppState& app, int k,
                       audio::ChannelLayout channel, const render::SampleRows& rows) {
  ui::Image& thumbnail = *editor.SegmentThumbnails[static_cast<std::size_t>(k)];
  render::RenderSegment(thumbnail.Canvas(), app.BlockSamples[0], channel, k, app.SampleRate,
                        app.CanvasLeftMargin, rows);
}

// After drawing into thumbnail k: it shows anew, and the window's canvas is left with the pen
// that drawing leaves.
void ShowThumbnail(SegmentEditor& editor, int k) {
  ui::Image& thumbnail = *editor.SegmentThumbnails[static_cast<std::size_t>(k)];
  thumbnail.Repaint();
  gdi::Canvas& onCanvas = editor.Canvas().Canvas();
  onCanvas.pen.width = 1;
  onCanvas.pen.color = gdi::kBlack;
  onCanvas.MoveTo(thumbnail.Canvas().PenPos().x, thumbnail.Canvas().PenPos().y);
}

render::SampleRows RowsOf(const SegmentEditor& editor) {
  return render::SampleRows(editor.Canvas().Height() / 2);
}

// A second core for the right channel's pictures, woken before the pictures are rebuilt so that
// it is awake once they are; none where there is no second core to be had.
void WakeSecondCore(std::optional<os::SecondCore>& core) {
  if (std::thread::hardware_concurrency() < 2) return;
  try {
    core.emplace();
  } catch (const std::system_error&) {
  }
}

}  // namespace

void BlockLoading::ShowChosenSecond() {
  controls_.position.SetCaption(Format(Tr("再生位置 %d秒"), settings_.ChosenSecond()));
}

void BlockLoading::Load() {
  if (app_.LoadedDataBytes == 0) return;
  controls_.log.Add(Tr("データ処理中..."));
  ClearBlockSamples(app_);
  app_.SelectedSegment = 0;
  app_.SelectedSegmentR = 0;
  if (!CopyChosenSecond()) return;

  const bool stereo = settings_.ChannelCount() == 2;
  std::optional<os::SecondCore> secondCore;
  if (stereo) WakeSecondCore(secondCore);
  RebuildPictures(left_, right_);

  if (!stereo) {
    for (int k = 0; k < kSegmentCount; ++k) RenderSegmentMono(k);
  } else if (secondCore) {
    RenderBothChannelsAtOnce(*secondCore);
  } else {
    for (int k = 0; k < kSegmentCount; ++k) RenderSegmentStereo(k);
  }
  left_.Canvas().AssignPicture(left_.SegmentThumbnails[0]->Picture());
  if (stereo) right_.Canvas().AssignPicture(right_.SegmentThumbnails[0]->Picture());
  views_.DrawGeneratedView(0, stereo);

  app_.CurrentBlock = settings_.ChosenSecond();
  left_.RepaintThumbnails();
  right_.RepaintThumbnails();
  left_.SetTimeLabels();
  right_.SetTimeLabels();
  left_.PicturesChanged();
  right_.PicturesChanged();
  controls_.log.Add(std::string(Tr("完了！")) + "\r\n");
}

bool BlockLoading::CopyChosenSecond() {
  const std::int64_t n = std::int64_t{app_.LoadedFormat.nChannels} * app_.SampleRate;
  const std::int64_t p = settings_.ChosenSecond();
  const std::int64_t values = app_.LoadedDataBytes / 2;
  // Bounded by the loaded bytes and by the block, so only a broken invariant can fault below.
  const std::int64_t count =
      std::min<std::int64_t>(audio::SecondValueCount(n, p, values), kBlockCapacity);
  try {
    for (std::int64_t i = 0; i < count; ++i) {
      const std::int16_t v = app_.LoadedData.at(static_cast<std::size_t>(n * p + i));
      app_.BlockSamples[0][static_cast<std::size_t>(i)] = v;
      app_.BlockSamples[1][static_cast<std::size_t>(i)] = v;
    }
  } catch (const std::exception&) {
    const int answer = boxes_.Show(
        Tr("例外エラーが発生しました。このまま続行すると致命的な症状に発展する可能性があります。"
           "処理を中止しますか？"),
        window_.Caption(), ui::MB_YESNO | ui::MB_ICONSTOP);
    if (answer == ui::IDYES) {
      app_.LoadedDataBytes = 0;
      controls_.log.Add(
          Tr("例外エラーが発生したため処理を中止しました。新規作成を行い初期化して下さい。"));
      return false;
    }
    controls_.log.Add(Tr(kProcessingIncompleteText));
  }
  return true;
}

void BlockLoading::RenderSegmentMono(int k) {
  DrawIntoThumbnail(left_, app_, k, audio::kMonoChannel, RowsOf(left_));
  ShowThumbnail(left_, k);
}

void BlockLoading::RenderSegmentStereo(int k) {
  DrawIntoThumbnail(left_, app_, k, audio::kLeftChannel, RowsOf(left_));
  ShowThumbnail(left_, k);
  DrawIntoThumbnail(right_, app_, k, audio::kRightChannel, RowsOf(right_));
  ShowThumbnail(right_, k);
}

// The right channel's ten pictures are drawn on a second core while this thread draws the left
// channel's: the same pixels as segment by segment, in about half the time.
void BlockLoading::RenderBothChannelsAtOnce(os::SecondCore& core) {
  const render::SampleRows leftRows = RowsOf(left_);
  const render::SampleRows rightRows = RowsOf(right_);
  core.RunBeside(
      [&] {
        for (int k = 0; k < kSegmentCount; ++k) {
          DrawIntoThumbnail(right_, app_, k, audio::kRightChannel, rightRows);
        }
      },
      [&] {
        for (int k = 0; k < kSegmentCount; ++k) {
          DrawIntoThumbnail(left_, app_, k, audio::kLeftChannel, leftRows);
        }
      });
  for (int k = 0; k < kSegmentCount; ++k) {
    ShowThumbnail(left_, k);
    ShowThumbnail(right_, k);
  }
}

}  // namespace commands
