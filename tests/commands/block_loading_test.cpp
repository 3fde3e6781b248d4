// Choosing a second with the track bar and "決定": which values are copied, where they are drawn,
// and what the labels say.
#include <gtest/gtest.h>

#include <array>

#include "platform/os/second_core.h"
#include "render/sample_row.h"
#include "support/test_world.h"
#include "support/wav_files.h"

namespace {

using render::SampleRow;

// Returns the log from its third line on, so that each test compares only what its own clicks
// added. The Memo must already hold at least two lines, or begin() + 2 runs past the end.
std::vector<std::string> MemoAfterStart(const TestWorld& w) {
  const auto& lines = w.form1.Memo1.Lines();
  return std::vector<std::string>(lines.begin() + 2, lines.end());
}

// Five seconds of mono at 8000 Hz with a track bar maximum of 5. Moving to 3 changes only Label3's
// caption: CurrentBlock stays 1, the first block copy keeps its samples, and nothing is logged.
// Loading waits for the confirm button.
TEST(BlockLoader, MovingTheTrackBarOnlyNamesTheSecond) {
  TestWorld w;
  SetLoadedFile(w.app, 1, 8000, PatternSamples(5 * 8000));
  w.form1.TrackBar1.SetMax(5);
  w.app.CurrentBlock = 1;
  const BlockCopy before = w.app.BlockSamples[0];
  w.form1.TrackBar1.SetPosition(3);
  EXPECT_EQ(w.form1.Label3.Caption(), "再生位置 3秒");
  EXPECT_EQ(w.app.CurrentBlock, 1);
  EXPECT_EQ(w.app.BlockSamples[0], before);
  EXPECT_TRUE(MemoAfterStart(w).empty());
}

// With no file loaded, the confirm button leaves the planted sample 77 and segment 4 alone and
// logs nothing, so the handler returns before it touches either.
TEST(BlockLoader, ConfirmDoesNothingWithoutAFile) {
  TestWorld w;
  w.app.BlockSamples[0][5] = 77;
  w.app.SelectedSegment = 4;
  w.form1.Button5.Click();
  EXPECT_TRUE(MemoAfterStart(w).empty());
  EXPECT_EQ(w.app.BlockSamples[0][5], 77);
  EXPECT_EQ(w.app.SelectedSegment, 4);
}

// LoadedDataBytes claiming more than LoadedData holds: the bounded copy meets a real exception.
void BreakTheDataSize(TestWorld& w) {
  // 100 samples are held, but 16000 bytes are claimed: 8000 mono samples, one full second at 8000
  // Hz. The copy of second 0 therefore runs past what LoadedData holds. Segment 4 is chosen so the
  // tests can see the fault reset it to 0.
  SetLoadedFile(w.app, 1, 8000, PatternSamples(100), 16000);
  w.app.SelectedSegment = 4;
}

// The text both answers must see in the single Yes/No box that the copy fault raises.
const char* const kCopyQuestion =
    "例外エラーが発生しました。このまま続行すると致命的な症状に発展する可能性があります。"
    "処理を中止しますか？";

TEST(BlockLoader, ACopyFaultAsksAndYesAbortsWhileNoGoesOnWithWhatWasCopied) {
  const struct {
    int answer;
    std::vector<std::string> log;
    std::uint32_t dataBytesAfter;  // Yes drops the file data
  } cases[] = {
      {ui::IDYES,
       {"データ処理中...",
        "例外エラーが発生したため処理を中止しました。新規作成を行い初期化して下さい。"},
       0},
      {ui::IDNO,
       {"データ処理中...", "例外エラーが発生しました。処理が正常に完了しなかった可能性があります。",
        "完了！", ""},
       16000},
  };
  // Each answer gets a fresh world, so the two runs cannot share state.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer == ui::IDYES ? "Yes" : "No");
    TestWorld w;
    BreakTheDataSize(w);
    // The answer is queued before the click, because the box is shown while the click's handler is
    // still running.
    w.dialogs.AnswerBox(c.answer);
    w.form1.Button5.Click();
    ASSERT_EQ(w.dialogs.shown.size(), 1u);
    EXPECT_EQ(w.dialogs.shown[0].text, kCopyQuestion);
    EXPECT_EQ(w.dialogs.shown[0].title, "Sonoquill");
    EXPECT_EQ(w.dialogs.shown[0].flags, ui::MB_YESNO | ui::MB_ICONSTOP);
    EXPECT_EQ(MemoAfterStart(w), c.log);
    // Yes drops the claimed size to 0 and No keeps all 16000 bytes. With either answer, the
    // selected segment and the current block go back to 0.
    EXPECT_EQ(w.app.LoadedDataBytes, c.dataBytesAfter);
    EXPECT_EQ(w.app.SelectedSegment, 0);
    EXPECT_EQ(w.app.CurrentBlock, 0);
    // The 100 held samples reached the first copy before the fault, and both answers keep them.
    const std::vector<std::int16_t> copied(w.app.BlockSamples[0].begin(),
                                           w.app.BlockSamples[0].begin() + 100);
    EXPECT_EQ(copied, PatternSamples(100)) << "what was copied before the fault stays";
    // Sample 100 of the second copy is still 0, so nothing past the held data reached it.
    EXPECT_EQ(w.app.BlockSamples[1][100], 0);
  }
}

// Counts pixels equal to 0 in rows rowFrom up to rowTo (excluded), across the whole width. An
// empty row range gives 0.
int BlackPixels(const gdi::Picture& p, int rowFrom, int rowTo) {
  int n = 0;
  for (int y = rowFrom; y < rowTo; ++y) {
    for (int x = 0; x < p.Width(); ++x) n += p.Pixel(x, y) == 0 ? 1 : 0;
  }
  return n;
}

// 220500 samples are 110250 stereo frames, 2.5 s at 44100 Hz, and each second holds 88200 samples.
// Position 1 copies samples 88200 to 176399 in full. Position 2 starts at 176400, where only 44100
// samples remain, so the rest of the block must be 0. Both positions run on the same world, so
// those zeros also show that the first pass's tail was cleared.
TEST(BlockLoader, ConfirmLoadsTheChosenSecondWholeOrInPart) {
  TestWorld w;
  // 2.5 s of stereo at 44100 Hz.
  const std::vector<std::int16_t> s = PatternSamples(220500, 2);
  SetLoadedFile(w.app, 2, 44100, s);
  w.form1.RadioGroup2.SetItemIndex(1);
  w.form1.TrackBar1.SetMax(2);
  for (const int p : {1, 2}) {
    SCOPED_TRACE(p);
    w.form1.TrackBar1.SetPosition(p);
    w.form1.Button5.Click();
    const std::size_t count = p == 1 ? 88200 : 44100;
    for (std::size_t i = 0; i < static_cast<std::size_t>(kBlockCapacity); ++i) {
      const std::int16_t expected = i < count ? s[88200 * static_cast<std::size_t>(p) + i] : 0;
      ASSERT_EQ(w.app.BlockSamples[0][i], expected) << i;
      ASSERT_EQ(w.app.BlockSamples[1][i], expected) << i;
    }
    EXPECT_EQ(w.app.CurrentBlock, p);
  }
}

// Position 3 of a 3 s file starts exactly at the data's end, so no sample is copied, yet
// CurrentBlock still becomes 3. Each picture then has black only on row 120, at columns 30 to 469:
// 440 pixels.
TEST(BlockLoader, PastTheEndEveryPictureShowsTheMiddleLine) {
  TestWorld w;
  SetLoadedFile(w.app, 1, 44100, PatternSamples(3 * 44100));
  w.form1.TrackBar1.SetMax(3);
  w.form1.TrackBar1.SetPosition(3);
  w.form1.Button5.Click();
  EXPECT_EQ(w.app.CurrentBlock, 3);
  for (int k = 0; k < 10; ++k) {
    SCOPED_TRACE(k);
    const gdi::Picture& pic =
        w.form1.editor.SegmentThumbnails[static_cast<std::size_t>(k)]->Picture();
    for (int x = 30; x < 470; ++x) ASSERT_EQ(pic.Pixel(x, 120), 0u) << x;
    EXPECT_EQ(BlackPixels(pic, 0, 240), 440) << "nothing but the middle line";
  }
}

// Each way of drawing starts from freshly rebuilt pictures. The ten thumbnails of both windows, 20
// in all, and each canvas's pen position are captured after drawing both channels at once, then
// compared with drawing segment by segment.
TEST(BlockLoader, BothChannelsDrawnAtOnceGiveThePicturesOfSegmentBySegment) {
  TestWorld w;
  SetLoadedFile(w.app, 2, 48000, PatternSamples(2 * 48000, 9));
  w.form1.RadioGroup2.SetItemIndex(1);
  w.form1.Button5.Click();  // loads the second into the block
  const auto draw = [&](bool atOnce) {
    RebuildPictures(w.form1.editor, w.form2.editor);
    if (atOnce) {
      os::SecondCore core;
      w.form1.blockLoading.RenderBothChannelsAtOnce(core);
    } else {
      for (int k = 0; k < 10; ++k) w.form1.blockLoading.RenderSegmentStereo(k);
    }
  };
  draw(true);
  const std::array<EditorForm*, 2> windows{&w.form1, &w.form2};
  std::vector<gdi::Picture> pictures;
  std::vector<gdi::Point> pens;
  for (EditorForm* f : windows) {
    for (int k = 0; k < 10; ++k) pictures.push_back(Thumb(*f, k));
    pens.push_back(f->Image1.Canvas().PenPos());
  }
  draw(false);
  for (std::size_t n = 0; n < windows.size(); ++n) {
    EditorForm& f = *windows[n];
    for (int k = 0; k < 10; ++k) {
      EXPECT_TRUE(Thumb(f, k) == pictures[n * 10 + static_cast<std::size_t>(k)]) << f.Name() << k;
    }
    EXPECT_EQ(f.Image1.Canvas().PenPos(), pens[n]) << "the pen ends where segment by segment does";
  }
}

// Every left sample is 16384 and every right one is -16384. Each main-window picture is inked on
// the left row only, and each right-window picture only on the right row. Both selections, 3 and
// 5, are reset to 0. Both Image1s show thumbnail 0, and the labels read 0 and 100 msec.
TEST(BlockLoader, StereoGoesLeftToTheMainWindowAndRightToTheOther) {
  TestWorld w;
  std::vector<std::int16_t> s(2 * 48000);
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = i % 2 == 0 ? 16384 : -16384;
  SetLoadedFile(w.app, 2, 48000, s);
  w.form1.RadioGroup2.SetItemIndex(1);
  w.app.SelectedSegment = 3;
  w.app.SelectedSegmentR = 5;
  w.form1.Button5.Click();
  const int left = SampleRow(120, 16384), right = SampleRow(120, -16384);
  for (int k = 0; k < 10; ++k) {
    SCOPED_TRACE(k);
    const auto i = static_cast<std::size_t>(k);
    const gdi::Picture& l = w.form1.editor.SegmentThumbnails[i]->Picture();
    const gdi::Picture& r = w.form2.editor.SegmentThumbnails[i]->Picture();
    EXPECT_EQ(l.Pixel(300, left), 0u);
    EXPECT_NE(l.Pixel(300, right), 0u);
    EXPECT_EQ(r.Pixel(300, right), 0u);
    EXPECT_NE(r.Pixel(300, left), 0u);
    // A segment at 48000 Hz has 4800 frames, drawn at x = 30 + i / 10, which reaches column 509.
    // Column 508 is therefore inked.
    EXPECT_EQ(l.Pixel(508, left), 0u) << "at 48000 Hz the columns reach the canvas's end";
  }
  EXPECT_EQ(w.form1.Image1.Picture(), w.form1.editor.SegmentThumbnails[0]->Picture());
  EXPECT_EQ(w.form2.Image1.Picture(), w.form2.editor.SegmentThumbnails[0]->Picture());
  for (EditorForm* f : {static_cast<EditorForm*>(&w.form1), static_cast<EditorForm*>(&w.form2)}) {
    EXPECT_EQ(f->Label1.Caption(), "0 msec");
    EXPECT_EQ(f->Label2.Caption(), "100 msec");
  }
  EXPECT_EQ(w.app.SelectedSegment, 0);
  EXPECT_EQ(w.app.SelectedSegmentR, 0);
}

// Rebuilds each picture by hand: the blank segment, a pen moved to (30, 120), then one LineTo per
// frame at x = 30 + i / 10, ten frames to a column. Segment k's frame i for a channel is
// interleaved sample 2 * (k * 4800 + i) + channel; for example, k = 1, i = 0 on the right channel
// is sample 9601.
TEST(BlockLoader, EachPictureIsTheBlankSegmentWithOneLinePerSample) {
  TestWorld w;
  SetLoadedFile(w.app, 2, 48000, PatternSamples(3 * 96000, 4));
  w.form1.RadioGroup2.SetItemIndex(1);
  w.form1.TrackBar1.SetMax(3);
  w.form1.TrackBar1.SetPosition(1);
  w.form1.Button5.Click();
  const BlockCopy block = w.app.BlockSamples[0];
  for (EditorForm* f : {static_cast<EditorForm*>(&w.form1), static_cast<EditorForm*>(&w.form2)}) {
    const int channel = f == &w.form1 ? 0 : 1;
    f->editor.DrawBlankSegment();
    const gdi::Picture blank = f->Image1.Picture();
    for (int k = 0; k < 10; ++k) {
      SCOPED_TRACE(testing::Message() << "channel " << channel << ", segment " << k);
      gdi::Picture expected = blank;
      gdi::Canvas canvas(expected);
      canvas.MoveTo(30, 120);
      for (int i = 0; i < 4800; ++i) {
        canvas.LineTo(
            30 + i / 10,
            SampleRow(120, block[static_cast<std::size_t>(2 * (k * 4800 + i) + channel)]));
      }
      ASSERT_EQ(f->editor.SegmentThumbnails[static_cast<std::size_t>(k)]->Picture(), expected);
    }
  }
}

// 22050 / 10 is 2205 by integer division, so segment 1 starts at frame 2205. The full-scale spike
// must be drawn at row 21 of column 30 in thumbnail 1, while thumbnail 0, all zeros, has nothing
// above row 120.
TEST(BlockLoader, AtARateThatIsNoMultipleOfTenSegmentsStartAtRateDivTen) {
  TestWorld w;
  std::vector<std::int16_t> s(22050);
  s[2205] = 32767;  // the first frame of segment 1
  SetLoadedFile(w.app, 1, 22050, s);
  w.form1.Button5.Click();
  EXPECT_EQ(w.form1.editor.SegmentThumbnails[1]->Picture().Pixel(30, 21), 0u);
  EXPECT_EQ(BlackPixels(w.form1.editor.SegmentThumbnails[0]->Picture(), 0, 120), 0);
}

}  // namespace
