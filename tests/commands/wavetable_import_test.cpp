// "ウェーブテーブルの読み込み..." in both windows: a table fills the ten pictures, a single cycle
// the selected one, a length that tells no frame size asks for one, and a refused file or a
// cancelled question changes nothing. The block changes only at the next "生成".
#include <gtest/gtest.h>

#include <cmath>

#include "commands/segment_files.h"
#include "render/blank_segment.h"
#include "support/temp_dir.h"
#include "support/test_world.h"
#include "support/wav_files.h"
#include "wavetablefile/cycle_picture.h"

namespace {

// `frames` frames of `size` samples, each a sine of its own height.
std::vector<std::int16_t> Frames(int frames, int size) {
  std::vector<std::int16_t> samples;
  for (int k = 0; k < frames; ++k) {
    for (int i = 0; i < size; ++i) {
      // The height steps through 3000 × (k % 9 + 1), so frame 0 peaks near 3000 and frame 8 near
      // 27000, which still fits an int16; frames nine apart, such as 0 and 9, share a height.
      samples.push_back(static_cast<std::int16_t>(
          3000 * (k % 9 + 1) * std::sin(2 * std::numbers::pi * i / static_cast<double>(size))));
    }
  }
  return samples;
}

// Draws one frame with the same geometry the segment commands use, at the program's rate. The
// tests can then compare the pictures the import stored with these pixel for pixel.
gdi::Picture Drawn(std::span<const std::int16_t> frame, int rate) {
  gdi::Picture picture(kCanvasWidth, kCanvasHeight);
  wavetablefile::DrawFrame(picture, frame, commands::kSegmentGeometry, rate);
  return picture;
}

// A segment holding nothing, drawn at the canvas margins. This is what a picture is expected to
// become when the import has fewer frames than pictures.
gdi::Picture Blank(int rate) {
  gdi::Picture picture(kCanvasWidth, kCanvasHeight);
  gdi::Canvas canvas(picture);
  render::DrawBlankSegment(canvas, kCanvasLeftMargin, kCanvasTopMargin, rate);
  return picture;
}

// Clicks thumbnail k and drags a stroke. Picture k is then both the selected one and no longer
// blank, so a replacement or a kept picture shows in the comparison.
void Stroke(EditorForm& f, int k) {
  f.ScrollBox1.Children()[static_cast<std::size_t>(k)]->Click();
  Drag(f, {{40, 60}, {200, 180}, {400, 100}});
}

TEST(WavetableImport, TheItemSitsBelowTheExportInBothWindowsAndATableFillsTheirPictures) {
  TestWorld w;
  TempDir dir;
  // 64 × 256 = 16384 samples, with nothing in the file naming a frame size.
  const std::vector<std::int16_t> bank = Frames(64, 256);  // an unmarked bank of 64
  const std::string path = dir.Write("bank.wav", Wave16(1, 44100, bank));
  const int rate = w.app.SampleRate;
  // The casts give the braced list a single element type, so the range-for can deduce it for the
  // two different forms.
  for (EditorForm* f : {static_cast<EditorForm*>(&w.form1), static_cast<EditorForm*>(&w.form2)}) {
    SCOPED_TRACE(f->Caption());
    const auto& items = f->PopupMenu1.Items();
    const auto at = std::find(items.begin(), items.end(), &f->ExportWavetableItem);
    // ASSERT rather than EXPECT, because `at + 1` is dereferenced on the next lines.
    ASSERT_NE(at, items.end());
    ASSERT_NE(at + 1, items.end());
    EXPECT_EQ(*(at + 1), &f->ImportWavetableItem);
    EXPECT_EQ(f->ImportWavetableItem.Caption(), "ウェーブテーブルの読み込み...");
    EXPECT_EQ(items.back()->Caption(), "鍵盤で演奏...") << "the keyboard's item stays last";

    // Picture 2 now holds a stroke and is selected; the table must overwrite it like any other
    // picture.
    Stroke(*f, 2);
    // Taken before the import to show later that the import leaves the block alone.
    const auto block = w.app.BlockSamples;
    // The log is always form1's, even for form2's import, so both windows' messages land in the
    // same memo.
    const LogSince log(w.form1);
    w.dialogs.AnswerOpen(path);
    f->ImportWavetableItem.Click();
    EXPECT_EQ(w.dialogs.openOptions.back().filter.description, "ウェーブテーブル (*.wav *.wt)");
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"ウェーブテーブル読み込み中...", "完了！",
                                                     "入力ファイル：" + path}));
    // Frame round(k * 63 / 9) = 7k into picture k.
    const std::vector<gdi::Picture> pictures = StoredPictures(*f);
    for (int k = 0; k < kSegmentCount; ++k) {
      EXPECT_TRUE(pictures[static_cast<std::size_t>(k)] ==
                  Drawn(std::span(bank).subspan(static_cast<std::size_t>(7 * k) * 256, 256), rate))
          << "picture " << k;
    }
    // The canvas shows whichever picture is selected, here picture 2 from the stroke.
    EXPECT_EQ(f->Image1.Picture(), pictures[static_cast<std::size_t>(f->editor.SelectedSegment())]);
    EXPECT_TRUE(w.app.BlockSamples == block) << "the block waits for 生成";
  }
  // Only this click rebuilds the block, from form1's pictures after the last window's import.
  w.form1.Button2.Click();  // 生成
  // Reads picture 1's thumbnail back into samples, the way the generator turns a picture into a
  // cycle.
  const std::vector<std::int16_t> cycle =
      synth::DrawnCycle(Thumb(w.form1, 1), commands::kSegmentGeometry, rate);
  // Picture 1 starts at frame rate / 100 of the block, ten samples to a column.
  EXPECT_EQ(w.app.BlockSamples[0][static_cast<std::size_t>(rate / 100 * 10 + 10 * 50)], cycle[50]);
  // Guards against the equality passing only because both sides are silent.
  EXPECT_NE(cycle[50], 0);
  // Every answer queued for a dialog was taken, so no dialog was skipped.
  EXPECT_TRUE(w.dialogs.Drained());
}

TEST(WavetableImport, ASingleCycleReplacesTheSelectedPictureOnly) {
  TestWorld w;
  TempDir dir;
  // Two strokes leave picture 1 drawn and picture 6 selected. The import must replace 6 and keep
  // 1.
  Stroke(w.form1, 1);
  Stroke(w.form1, 6);
  const std::vector<gdi::Picture> before = StoredPictures(w.form1);
  const std::vector<std::int16_t> cycle = Frames(1, 600);
  // Stereo at 48000 Hz. The picture is still expected at the program's rate (see the Drawn call
  // below).
  w.dialogs.AnswerOpen(
      dir.Write("cycle.wav", Wave16(2, 48000, [&] {
                  std::vector<std::int16_t> stereo;  // the left channel is the cycle
                  // A constant right channel would change the picture if it were mixed in, so
                  // equality proves only the left channel is read.
                  for (const std::int16_t s : cycle) stereo.insert(stereo.end(), {s, 12345});
                  return stereo;
                }())));
  w.form1.ImportWavetableItem.Click();
  std::vector<gdi::Picture> expected = before;
  expected[6] = Drawn(cycle, w.app.SampleRate);
  EXPECT_TRUE(StoredPictures(w.form1) == expected);
  EXPECT_EQ(w.form1.Image1.Picture(), expected[6]);
}

TEST(WavetableImport, ALengthThatTellsNoFrameSizeAsksForOne) {
  TestWorld w;
  TempDir dir;
  // 5120 / 256 = 20 frames, / 512 = 10 and / 1024 = 5, so no single size is implied and the
  // question offers all three.
  const std::vector<std::int16_t> samples = Frames(5, 1024);  // 5120: 256, 512 and 1024 divide it
  const std::string path = dir.Write("odd.wav", Wave16(1, 44100, samples));
  const int rate = w.app.SampleRate;
  Stroke(w.form2, 3);
  const std::vector<gdi::Picture> before = StoredPictures(w.form2);

  // Cancelled: nothing changes.
  {
    const LogSince log(w.form1);
    w.dialogs.AnswerOpen(path);
    // An empty answer is a cancelled question; the test then checks the log and pictures did not
    // move.
    w.dialogs.AnswerChoice(std::nullopt);
    w.form2.ImportWavetableItem.Click();
    ASSERT_EQ(w.dialogs.choicesShown.size(), 1u);
    const ShownChoice& asked = w.dialogs.choicesShown.back();
    // The question carries form2's title, because the import was started from that window.
    EXPECT_EQ(asked.title, "Sonoquill - Rch");
    EXPECT_EQ(asked.choices, (std::vector<std::string>{"256 サンプル", "512 サンプル",
                                                       "1024 サンプル", "全体で1周期"}));
    // rfind(prefix, 0) == 0 is the starts-with test: the text must begin with the "frame size
    // unknown" line.
    EXPECT_EQ(asked.text.rfind("1フレームのサンプル数が分かりません。", 0), 0u) << asked.text;
    EXPECT_NE(asked.text.find(path + " は 5120 サンプルです。"), std::string::npos) << asked.text;
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"ウェーブテーブル読み込み中...",
                                                     "読み込みを取りやめました。"}));
    EXPECT_TRUE(StoredPictures(w.form2) == before);
  }
  // Frames of 1024: five pictures, the rest blank.
  w.dialogs.AnswerOpen(path);
  w.dialogs.AnswerChoice("1024 サンプル");
  w.form2.ImportWavetableItem.Click();
  std::vector<gdi::Picture> pictures = StoredPictures(w.form2);
  for (int k = 0; k < kSegmentCount; ++k) {
    // Five frames of 1024 fill pictures 0 to 4. Pictures 5 to 9 are drawn blank, so the table
    // import clears pictures it has no frame for.
    const gdi::Picture expected =
        k < 5 ? Drawn(std::span(samples).subspan(static_cast<std::size_t>(k) * 1024, 1024), rate)
              : Blank(rate);
    EXPECT_TRUE(pictures[static_cast<std::size_t>(k)] == expected) << "picture " << k;
  }
  // The whole file as one cycle: the selected picture alone.
  w.form2.ScrollBox1.Children()[8]->Click();
  w.dialogs.AnswerOpen(path);
  w.dialogs.AnswerChoice("全体で1周期");
  w.form2.ImportWavetableItem.Click();
  // All 5120 samples go into picture 8. The other nine keep what the 1024 import left.
  pictures[8] = Drawn(samples, rate);
  EXPECT_TRUE(StoredPictures(w.form2) == pictures);
  EXPECT_TRUE(w.dialogs.Drained());
}

TEST(WavetableImport, RefusedFilesChangeNothingAndSayWhy) {
  TestWorld w;
  TempDir dir;
  Stroke(w.form1, 4);
  const std::vector<gdi::Picture> before = StoredPictures(w.form1);
  const gdi::Picture canvas = w.form1.Image1.Picture();
  // The header claims frames of 256, four of them, but only 100 zero bytes follow. This is far
  // less than four such frames, and it is the mismatch the first case's detail names.
  Bytes shortWt = {'v', 'a', 'w', 't'};
  PutLE(shortWt, 256, 4);
  PutLE(shortWt, 4, 2);
  PutLE(shortWt, 0x4, 2);
  shortWt.resize(shortWt.size() + 100, 0);
  const struct {
    std::string path;
    std::string text;    // the box's first line
    std::string detail;  // after the path
  } cases[] = {
      {dir.Write("short.wt", shortWt), "このウェーブテーブルは読み込めません。",
       "：.wt のヘッダーにあるフレームの大きさと数が、データの長さと合いません。"},
      {dir.Write("empty.wav", Wave16(1, 44100, {})), "このウェーブテーブルは読み込めません。",
       "：サンプルがひとつもありません。"},
      {dir.Write("notes.wav", {'n', 'o', 't', 'e', 's'}), "このウェーブテーブルは読み込めません。",
       "：WAVファイルでも .wt ファイルでもありません。"},
      {dir.File("gone.wav"), "ファイルを読み込めませんでした。",
       " を開けません（ファイルが見つかりません）。"},
  };
  // Each case starts from the same stroked picture 4, because a refused file must leave it as it
  // was.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const LogSince log(w.form1);
    w.dialogs.AnswerOpen(c.path);
    // Answers the warning box each refused file raises.
    w.dialogs.AnswerBox(ui::IDOK);
    w.form1.ImportWavetableItem.Click();
    ASSERT_FALSE(w.dialogs.shown.empty());
    const ShownBox& box = w.dialogs.shown.back();
    EXPECT_EQ(box.title, "Sonoquill");
    EXPECT_EQ(box.flags, ui::MB_ICONEXCLAMATION);
    EXPECT_EQ(box.text.rfind(c.text, 0), 0u) << box.text;
    const std::string detail = c.path + c.detail;
    // Ends-with check. The min keeps substr in range when the text is shorter than the detail, so
    // the comparison fails instead of throwing.
    EXPECT_EQ(box.text.substr(box.text.size() - std::min(box.text.size(), detail.size())), detail);
    const std::vector<std::string> lines = log.Lines();
    // At least the opening line, the path with its reason, and one line after it.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "ウェーブテーブル読み込み中...");
    EXPECT_EQ(lines[lines.size() - 2], detail);
    // No line reports success on any refused file.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "完了！"), 0);
    EXPECT_TRUE(StoredPictures(w.form1) == before);
    EXPECT_EQ(w.form1.Image1.Picture(), canvas);
  }
  EXPECT_TRUE(w.dialogs.Drained());
}

TEST(WavetableImport, AnImportDuringPlaybackChangesThePicturesOnly) {
  TestWorld w;
  TempDir dir;
  // A .wt holding two frames of 256, with the header's count matching the data that follows.
  const std::string path = dir.Write("two.wt", [] {
    Bytes wt = {'v', 'a', 'w', 't'};
    PutLE(wt, 256, 4);
    PutLE(wt, 2, 2);
    PutLE(wt, 0x4 | 0x8, 2);
    const Bytes data = SamplesLE(Frames(2, 256));
    wt.insert(wt.end(), data.begin(), data.end());
    return wt;
  }());
  const auto block = w.app.BlockSamples;
  // Thumbnail 0 before the import, kept to show later that the import did draw.
  const gdi::Picture blank = Thumb(w.form1, 0);
  // Starting playback disables the play button; it stays disabled only while playing.
  w.form1.Button3.Click();  // 再生
  ASSERT_FALSE(w.form1.Button3.Enabled());
  w.dialogs.AnswerOpen(path);
  w.form1.ImportWavetableItem.Click();
  w.Play(44100);
  EXPECT_FALSE(w.form1.Button3.Enabled()) << "still playing";
  // Even a finished import leaves the playing block untouched.
  EXPECT_TRUE(w.app.BlockSamples == block);
  EXPECT_NE(Thumb(w.form1, 0), blank) << "the pictures came in";
  // Stops playback so the world ends the test idle.
  w.form1.Button4.Click();
}

}  // namespace
