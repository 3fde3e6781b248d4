// The track bar that chooses a second of the opened file, and "決定", which draws that second into
// both windows' pictures.
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "app/main_form.h"
#include "editor/right_form.h"
#include "platform/os/second_core.h"
#include "render/second_bounds.h"
#include "render/segment_render.h"

namespace {

// Draws segment k of one channel of the block straight onto the stored picture k of `form`. It
// ends as it would if the canvas took the picture, drew and gave it back, without the two copies.
// Touches only that picture, so the two windows' pictures can be drawn at once.
void DrawIntoThumbnail(EditorForm& form, const AppState& app, int k, int stride, int offset,
                       const render::SampleRows& rows) {
  ui::Image& thumbnail = *form.editor.SegmentThumbnails[static_cast<std::size_t>(k)];
  render::RenderSegment(thumbnail.Canvas(), {app.BlockSamples[0], stride, offset}, k,
                        app.SampleRate, app.CanvasLeftMargin, rows);
}

// After drawing into thumbnail k: it shows anew, and the window's canvas is left with the pen
// that drawing leaves.
void ShowThumbnail(EditorForm& form, int k) {
  ui::Image& thumbnail = *form.editor.SegmentThumbnails[static_cast<std::size_t>(k)];
  thumbnail.Repaint();
  gdi::Canvas& onCanvas = form.Image1.Canvas();
  onCanvas.pen.width = 1;
  onCanvas.pen.color = gdi::kBlack;
  onCanvas.MoveTo(thumbnail.Canvas().PenPos().x, thumbnail.Canvas().PenPos().y);
}

render::SampleRows RowsOf(const EditorForm& form) {
  return render::SampleRows(form.Image1.Height() / 2);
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

void TForm1::TrackBar1Change() {
  Label3.SetCaption("再生位置 " + std::to_string(ChosenSecond()) + "秒");
}

void TForm1::Button5Click() {
  if (app.LoadedDataBytes == 0) return;
  Memo1.Add("データ処理中...");
  ClearBlockSamples(app);
  app.SelectedSegment = 0;
  app.SelectedSegmentR = 0;

  const std::int64_t n = std::int64_t{app.LoadedFormat.nChannels} * app.SampleRate;
  const std::int64_t p = ChosenSecond();
  const std::int64_t values = app.LoadedDataBytes / 2;
  // Bounded by the loaded bytes and by the block, so only a broken invariant can fault below.
  const std::int64_t count =
      std::min<std::int64_t>(render::SecondValueCount(n, p, values), kBlockCapacity);
  try {
    for (std::int64_t i = 0; i < count; ++i) {
      const std::int16_t v = app.LoadedData.at(static_cast<std::size_t>(n * p + i));
      app.BlockSamples[0][static_cast<std::size_t>(i)] = v;
      app.BlockSamples[1][static_cast<std::size_t>(i)] = v;
    }
  } catch (const std::exception&) {
    const int answer = boxes.Show(
        "例外エラーが発生しました。このまま続行すると致命的な症状に発展する可能性があります。"
        "処理を中止しますか？",
        Caption(), ui::MB_YESNO | ui::MB_ICONSTOP);
    if (answer == ui::IDYES) {
      app.LoadedDataBytes = 0;
      Memo1.Add("例外エラーが発生したため処理を中止しました。新規作成を行い初期化して下さい。");
      return;
    }
    Memo1.Add("例外エラーが発生しました。処理が正常に完了しなかった可能性があります。");
  }

  TForm2& right = *app.Form2;
  const bool stereo = ChannelCount() == 2;
  std::optional<os::SecondCore> secondCore;
  if (stereo) WakeSecondCore(secondCore);
  RebuildPictures(*this, right);

  if (!stereo) {
    for (int k = 0; k < 10; ++k) RenderSegmentMono(k);
  } else if (secondCore) {
    RenderBothChannelsAtOnce(*secondCore);
  } else {
    for (int k = 0; k < 10; ++k) RenderSegmentStereo(k);
  }
  Image1.AssignPicture(editor.SegmentThumbnails[0]->Picture());
  if (stereo) right.Image1.AssignPicture(right.editor.SegmentThumbnails[0]->Picture());
  DrawGeneratedView(0, stereo);

  app.CurrentBlock = static_cast<std::int32_t>(p);
  ScrollBox1.Repaint();
  right.ScrollBox1.Repaint();
  editor.SetTimeLabels();
  right.editor.SetTimeLabels();
  Memo1.Add("完了！\r\n");
}

void TForm1::RenderSegmentMono(int k) {
  DrawIntoThumbnail(*this, app, k, 1, 0, RowsOf(*this));
  ShowThumbnail(*this, k);
}

void TForm1::RenderSegmentStereo(int k) {
  TForm2& right = *app.Form2;
  DrawIntoThumbnail(*this, app, k, 2, 0, RowsOf(*this));
  ShowThumbnail(*this, k);
  DrawIntoThumbnail(right, app, k, 2, 1, RowsOf(right));
  ShowThumbnail(right, k);
}

// The right channel's ten pictures are drawn on a second core while this thread draws the left
// channel's: the same pixels as segment by segment, in about half the time.
void TForm1::RenderBothChannelsAtOnce(os::SecondCore& core) {
  TForm2& right = *app.Form2;
  const render::SampleRows leftRows = RowsOf(*this);
  const render::SampleRows rightRows = RowsOf(right);
  core.Run([&] {
    for (int k = 0; k < 10; ++k) DrawIntoThumbnail(right, app, k, 2, 1, rightRows);
  });
  for (int k = 0; k < 10; ++k) DrawIntoThumbnail(*this, app, k, 2, 0, leftRows);
  core.Wait();
  for (int k = 0; k < 10; ++k) {
    ShowThumbnail(*this, k);
    ShowThumbnail(right, k);
  }
}
