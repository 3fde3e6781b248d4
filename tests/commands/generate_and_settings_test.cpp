// Generate, the interval and channel settings, "Rch" and New, driven as a user drives them: the
// progress texts, stereo from both windows, the write-back into a loaded file, and the views.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/generate_fixture.h"
#include "support/wav_files.h"
#include "support/window_state.h"

namespace {

using namespace synth_test;

// The pair of log lines expected each time a command clears the generated block.
const std::vector<std::string> kClearedLines{"生成した波形データは初期化されました。",
                                             "再生を行う場合は再度生成を実行して下さい。"};

// Returns the Memo's lines from index first to the end. Tests record the size before an action and
// pass it here, so first never exceeds the size.
std::vector<std::string> LinesSince(const ui::Memo& memo, std::size_t first) {
  return {memo.Lines().begin() + static_cast<std::ptrdiff_t>(first), memo.Lines().end()};
}

// True only if every sample of every block copy is 0. An empty set of copies also gives true.
bool BlockIsZero(const TestWorld& w) {
  for (const BlockCopy& copy : w.app.BlockSamples) {
    for (std::int16_t s : copy) {
      if (s != 0) return false;
    }
  }
  return true;
}

// Inks columns 30 to 470 of all ten segments in both windows. The main window uses rows 20 + (x +
// 9i) % 200 and the right one 219 - (x + 5i) % 200, both within 20 to 219. The two channels thus
// get different strokes, neither of them flat.
void PaintSomething(TestWorld& w) {
  for (int i = 0; i < 10; ++i) {
    for (int x = 30; x < 471; ++x) {
      Ink(w.form1, i, x, 20 + (x + 9 * i) % 200);
      Ink(w.form2, i, x, 219 - (x + 5 * i) % 200);
    }
  }
}

// Clicking a thumbnail selects its segment. The tests then read Label1, for example "200 msec" for
// segment 2 at the 100 ms interval.
void SelectSegment(EditorForm& f, int i) {
  f.editor.SegmentThumbnails[static_cast<std::size_t>(i)]->Click();
}

TEST(GenerateCommand, APaintedStrokeBecomesSamplesAndACurveWithStatusTexts) {
  TestWorld w;
  // Row 70 is 50 rows above the centre: 16384, drawn at y 35 of the view.
  Drag(w.form1, {{100, 70}, {300, 70}});
  // Records panel 1's text each time it changes, starting from what it showed before Generate.
  // Only changes are pushed, so repeated equal texts count once.
  std::vector<std::string> panel1{w.form1.StatusBar1.PanelText(1)};
  w.form1.StatusBar1.OnChanged = [&] {
    const std::string& t = w.form1.StatusBar1.PanelText(1);
    if (panel1.back() != t) panel1.push_back(t);
  };
  Generate(w);
  // Drops the starting text, so only what Generate showed is compared.
  panel1.erase(panel1.begin());
  EXPECT_EQ(panel1, (std::vector<std::string>{"生成中...", "OK"}));
  // Columns 100 to 300 at ten frames a column cover frames (100 - 30) * 10 = 700 through 2699. The
  // zeros at 699 and 2700 show that the stroke ends exactly there.
  for (std::size_t f = 700; f < 2700; ++f) ASSERT_EQ(Block(w)[f], 16384) << f;
  EXPECT_EQ(Block(w)[699], 0);
  EXPECT_EQ(Block(w)[2700], 0);
  // Frames 700 to 2699 are columns 36 to 56 of the view.
  for (int x = 37; x < 56; ++x) EXPECT_EQ(View(w.form1).Pixel(x, 35), gdi::kGreen) << x;
}

// Button3 starts playback and Button2 is Generate. While playing, the only effect is one log line:
// both block copies, both views and both panels stay as they were.
TEST(GenerateCommand, RefusedWhilePlayingWithOnlyTheLogLine) {
  TestWorld w;
  PaintSomething(w);
  w.form1.RadioGroup2.SetItemIndex(1);
  Generate(w);
  w.form1.StatusBar1.SetPanelText(0, "イメージ1");
  w.form1.StatusBar1.SetPanelText(1, "x");
  const auto block = w.app.BlockSamples;
  const gdi::Picture mainView = w.form1.Image2.Picture();
  const gdi::Picture rightView = w.form2.Image2.Picture();
  w.form1.Button3.Click();
  ASSERT_TRUE(w.form1.playback.IsPlaying());
  const std::size_t lines = w.form1.Memo1.Lines().size();
  w.form1.Button2.Click();
  EXPECT_EQ(LinesSince(w.form1.Memo1, lines),
            (std::vector<std::string>{"再生中は生成できません。"}));
  EXPECT_TRUE(w.app.BlockSamples == block);
  EXPECT_TRUE(w.form1.Image2.Picture() == mainView);
  EXPECT_TRUE(w.form2.Image2.Picture() == rightView);
  EXPECT_EQ(w.form1.StatusBar1.PanelText(0), "イメージ1");
  EXPECT_EQ(w.form1.StatusBar1.PanelText(1), "x");
}

// Runs at both intervals. The stroke's column step 1 + (x + i) % 3 leaves gaps. The mono block is
// kept, then stereo is chosen and generated with the right window still blank. Each frame's left
// sample must equal the mono sample and its right sample must be 0, across 48000 frames.
TEST(GenerateCommand, StereoWithABlankRightWindowIsTheMonoBlockInterleaved) {
  for (const int interval : {1, 0}) {
    TestWorld w;
    w.form1.RadioGroup1.SetItemIndex(interval);
    for (int i = 0; i < 10; ++i) {
      for (int x = 30; x < 510; x += 1 + (x + i) % 3) Ink(w.form1, i, x, 20 + (x * 31 + i) % 200);
    }
    Generate(w);
    const BlockCopy mono = Block(w);
    w.form1.RadioGroup2.SetItemIndex(1);
    Generate(w);
    const BlockCopy& b = Block(w);
    for (std::size_t k = 0; k < 48000; ++k) {
      ASSERT_EQ(b[2 * k], mono[k]) << "interval " << interval << " frame " << k;
      ASSERT_EQ(b[2 * k + 1], 0) << "interval " << interval << " frame " << k;
    }
  }
}

// Mono reports ten steps, 10% to 100%. Stereo reports twenty, 5% to 100%, in both windows. Only
// interval 0 adds the optimisation text before the final empty text.
TEST(GenerateCommand, ProgressTextsFollowTheSegmentsAndTheRepetition) {
  std::vector<std::string> percents;
  for (int p = 10; p <= 100; p += 10) percents.push_back(std::to_string(p) + "% 完了...");
  std::vector<std::string> halves;
  for (int p = 5; p <= 100; p += 5) halves.push_back(std::to_string(p) + "% 完了...");
  const auto with = [](std::vector<std::string> v, std::initializer_list<std::string> tail) {
    v.insert(v.end(), tail);
    return v;
  };
  // The control reports a text only when it changes: the nine repetition steps show as one.
  const struct {
    int interval;
    int channels;
    std::vector<std::string> main, right;
  } cases[] = {
      {0, 0, with(percents, {"最適化処理中...", ""}), {}},
      {1, 0, with(percents, {""}), {}},
      {0, 1, with(halves, {"最適化処理中...", ""}), with(halves, {""})},
      {1, 1, with(halves, {""}), with(halves, {""})},
  };
  for (const auto& c : cases) {
    TestWorld w;
    w.form1.RadioGroup1.SetItemIndex(c.interval);
    w.form1.RadioGroup2.SetItemIndex(c.channels);
    // Each bar's panel 0 as it changes, starting from what it showed before.
    std::vector<std::string> main{"イメージ1"}, right{"イメージ1"};
    // Sets panel 0 to the last recorded text first, so the first change Generate makes is seen.
    // The handler holds references to bar and seen, which live until the end of the loop
    // iteration.
    const auto record = [](ui::StatusBar& bar, std::vector<std::string>& seen) {
      bar.SetPanelText(0, seen.back());
      bar.OnChanged = [&bar, &seen] {
        if (seen.back() != bar.PanelText(0)) seen.push_back(bar.PanelText(0));
      };
    };
    record(w.form1.StatusBar1, main);
    record(w.form2.StatusBar1, right);
    w.form1.Button2.Click();
    main.erase(main.begin());
    right.erase(right.begin());
    EXPECT_EQ(main, c.main) << c.interval << " " << c.channels;
    EXPECT_EQ(right, c.right) << c.interval << " " << c.channels;
  }
}

// samples is the length of LoadedData and block the current second. firstWritten and written give
// the range of samples that Generate must replace.
struct LoadedFileCase {
  int channels;
  std::size_t samples;
  std::int32_t block;
  std::size_t firstWritten;
  std::size_t written;
};

TEST(GenerateCommand, WriteBackReplacesOnlyTheLoadedSecondInsideTheFileData) {
  // Mono at 44100 Hz: second 2 starts at 88200 with 1000 samples left, and second 0 takes a full
  // 44100. With exactly 88200 samples, second 2 starts at the end, so nothing is written. In
  // stereo a second is 88200 samples, so second 1 gets the 333 left.
  const LoadedFileCase cases[] = {
      {1, 44100 * 2 + 1000, 2, 88200, 1000},  // the partial last second
      {1, 44100 * 2 + 1000, 0, 0, 44100},
      {1, 44100 * 2, 2, 0, 0},  // a second that starts at the end
      {2, 88200 + 333, 1, 88200, 333},
  };
  for (const LoadedFileCase& c : cases) {
    TestWorld w;
    if (c.channels == 2) w.form1.RadioGroup2.SetItemIndex(1);
    w.app.LoadedFormat.nChannels = static_cast<std::uint16_t>(c.channels);
    w.app.LoadedFormat.nSamplesPerSec = 44100;
    w.app.LoadedFormat.wBitsPerSample = 16;
    w.app.LoadedData.assign(c.samples, 7);
    w.app.LoadedDataBytes = static_cast<std::uint32_t>(c.samples * 2);
    w.app.CurrentBlock = c.block;
    for (int i = 0; i < 10; ++i) {
      for (int x = 30; x < 510; ++x) {
        Ink(w.form1, i, x, 20 + x % 200);
        Ink(w.form2, i, x, 30 + x % 190);
      }
    }
    const std::size_t lines = w.form1.Memo1.Lines().size();
    Generate(w);
    ASSERT_EQ(w.app.LoadedData.size(), c.samples);
    // Inside the range, each sample equals the block at k - firstWritten. Outside it, the planted
    // 7 remains.
    for (std::size_t k = 0; k < c.samples; ++k) {
      const bool inside = k >= c.firstWritten && k < c.firstWritten + c.written;
      ASSERT_EQ(w.app.LoadedData[k], inside ? Block(w)[k - c.firstWritten] : 7)
          << "block " << c.block << " sample " << k;
    }
    // A write-back that fits logs nothing and leaves panel 0 empty.
    EXPECT_EQ(w.form1.Memo1.Lines().size(), lines);
    EXPECT_EQ(w.form1.StatusBar1.PanelText(0), "");
  }
}

TEST(GenerateCommand, WriteBackStopsAtTheEndOfTheHeldDataAndSaysSo) {
  TestWorld w;
  w.app.LoadedFormat.nChannels = 1;
  w.app.LoadedData.assign(1000, 7);
  // The claim is 44100 samples, but only 1000 are held. Row 20 of segment 0 is full scale, so
  // every held sample must become 32767, and the write stops at the held end.
  w.app.LoadedDataBytes = 44100 * 2;  // says more than is held
  for (int x = 30; x < 510; ++x) Ink(w.form1, 0, x, 20);
  Generate(w);
  ASSERT_EQ(w.app.LoadedData.size(), 1000u);
  for (std::size_t k = 0; k < 1000; ++k) ASSERT_EQ(w.app.LoadedData[k], 32767) << k;
  EXPECT_EQ(w.form1.Memo1.Lines().back(),
            "例外エラーが発生しました。処理が正常に完了しなかった可能性があります。");
  // At 44100 Hz segment 0 spans frames 0 to 4409, so its last frame is still written even though
  // the write-back fell short.
  EXPECT_EQ(Block(w)[4409], 32767) << "the block itself is complete";
  EXPECT_EQ(w.form1.StatusBar1.PanelText(0), "");
  EXPECT_EQ(w.form1.StatusBar1.PanelText(1), "OK");
}

// The start-up view is 465 by 100. The curve is flat on row 50 and starts green at column 30, and
// the top and bottom rows are black. Column 30 is the vertical axis from row 10 to 89; row 50 is
// left out, where the curve covers it.
TEST(GeneratedView, AxesTicksLabelsAndAFlatCurveAfterStartUp) {
  TestWorld w;
  const gdi::Picture& v = View(w.form1);
  ASSERT_EQ(v.Width(), 465);
  ASSERT_EQ(v.Height(), 100);
  ExpectCurveOnRow(v, 50);
  EXPECT_EQ(v.Pixel(30, 50), gdi::kGreen);
  EXPECT_EQ(v.Pixel(464, 50), gdi::kBlack) << "the time axis runs on under the curve's end";
  for (int x = 0; x < 465; ++x) {
    EXPECT_EQ(v.Pixel(x, 0), gdi::kBlack) << x;
    EXPECT_EQ(v.Pixel(x, 99), gdi::kBlack) << x;
  }
  for (int y = 10; y < 90; ++y) {
    if (y != 50) {
      EXPECT_EQ(v.Pixel(30, y), gdi::kBlack) << y;
    }
  }
  EXPECT_EQ(v.Pixel(30, 9), gdi::kInfoBackground);
  EXPECT_EQ(v.Pixel(30, 90), gdi::kInfoBackground);
  // Ticks at rows 20 and 80 run from x 31 to 34, with column 35 left as background.
  for (int y : {20, 80}) {
    for (int x = 31; x < 35; ++x) EXPECT_EQ(v.Pixel(x, y), gdi::kBlack) << x << "," << y;
    EXPECT_EQ(v.Pixel(35, y), gdi::kInfoBackground);
  }
  // "1", "0", "-1" at (10, 15), (10, 45), (10, 75), and the caption at (100, 82).
  const auto inkIn = [&](int left, int top, int width, int height) {
    int n = 0;
    for (int y = top; y < top + height; ++y) {
      for (int x = left; x < left + width; ++x) n += v.Pixel(x, y) == gdi::kBlack;
    }
    return n;
  };
  // Label areas are checked only for a few inked pixels, so the glyphs' exact shapes do not
  // matter.
  for (int top : {15, 45, 75}) EXPECT_GT(inkIn(10, top, 12, 13), 3) << top;
  EXPECT_EQ(inkIn(0, 30, 10, 10), 0);
  EXPECT_GT(inkIn(100, 82, 30, 13), 3);
  EXPECT_EQ(v.Pixel(5, 5), gdi::kInfoBackground);
}

// Only the right channel is full scale. The stereo draw puts the main curve on row 50 (zero) and
// the right one on row 20.
TEST(GeneratedView, StereoDrawsEachChannelInItsWindowAndMonoLeavesTheRightOne) {
  TestWorld w;
  w.form1.RadioGroup2.SetItemIndex(1);
  for (std::size_t k = 0; k < 44100; ++k) w.app.BlockSamples[0][2 * k + 1] = 32767;
  w.form1.views.DrawGeneratedView(0, true);
  ExpectCurveOnRow(View(w.form1), 50);
  ExpectCurveOnRow(View(w.form2), 20);

  // The right window's caption is longer by " Rch".
  const int mainWidth = gdi::GlyphSourceFor("生成波形").Render("生成波形").width;
  const auto textIn = [](const gdi::Picture& v, int left) {
    int n = 0;
    for (int y = 82; y < 95; ++y) {
      for (int x = left; x < left + 20; ++x) n += v.Pixel(x, y) == gdi::kBlack;
    }
    return n;
  };
  // Twenty columns past the main caption's measured width are blank in the main view but inked in
  // the right one.
  EXPECT_EQ(textIn(View(w.form1), 100 + mainWidth), 0);
  EXPECT_GT(textIn(View(w.form2), 100 + mainWidth), 3);

  // Every sample of the first copy is then set to -32768 and the mono draw puts the main curve on
  // row 80. The right view, redrawn by nothing in mono, stays identical.
  const gdi::Picture right = View(w.form2);
  w.app.BlockSamples[0].fill(-32768);
  w.form1.views.DrawGeneratedView(0, false);
  ExpectCurveOnRow(View(w.form1), 80);
  EXPECT_TRUE(View(w.form2) == right);
}

// Moving the pointer over Image2 sets panel 0 to the view's name in both windows, whatever it held
// before.
TEST(GeneratedView, PointerOverEitherViewNamesIt) {
  TestWorld w;
  for (EditorForm* f : {static_cast<EditorForm*>(&w.form1), static_cast<EditorForm*>(&w.form2)}) {
    f->StatusBar1.SetPanelText(0, "イメージ1");
    f->Image2.MouseMove(200, 40);
    EXPECT_EQ(f->StatusBar1.PanelText(0), "生成波形");
  }
}

TEST(IntervalSetting, ChangingItClearsTheBlockRelabelsBothWindowsAndKeepsTheView) {
  TestWorld w;
  PaintSomething(w);
  SelectSegment(w.form1, 2);
  SelectSegment(w.form2, 2);
  EXPECT_EQ(w.form1.Label1.Caption(), "200 msec");
  Generate(w);
  const gdi::Picture view = w.form1.Image2.Picture();
  const std::size_t lines = w.form1.Memo1.Lines().size();

  // Changing the interval while playing closes the device and re-enables the play button. The log
  // then shows playback starting and finishing before the cleared pair.
  w.form1.Button3.Click();  // playing: the change stops playback first
  ASSERT_TRUE(w.device.IsOpen());
  w.form1.RadioGroup1.SetItemIndex(0);
  EXPECT_FALSE(w.device.IsOpen());
  EXPECT_TRUE(w.form1.Button3.Enabled());
  EXPECT_TRUE(BlockIsZero(w));
  std::vector<std::string> expected{"Playback Started...", "Playback Finished."};
  expected.insert(expected.end(), kClearedLines.begin(), kClearedLines.end());
  EXPECT_EQ(LinesSince(w.form1.Memo1, lines), expected);
  EXPECT_TRUE(w.form1.Image2.Picture() == view);
  for (EditorForm* f : {static_cast<EditorForm*>(&w.form1), static_cast<EditorForm*>(&w.form2)}) {
    // Segment 2 at interval item 0 reads 20 to 30 msec; at item 1 it reads 200 to 300.
    EXPECT_EQ(f->Label1.Caption(), "20 msec");
    EXPECT_EQ(f->Label2.Caption(), "30 msec");
  }

  // Choosing the item already chosen runs nothing: the new block stays.
  Generate(w);
  const auto block = w.app.BlockSamples;
  const std::size_t before = w.form1.Memo1.Lines().size();
  w.form1.RadioGroup1.SetItemIndex(0);
  EXPECT_TRUE(w.app.BlockSamples == block);
  EXPECT_EQ(w.form1.Memo1.Lines().size(), before);

  w.form1.RadioGroup1.SetItemIndex(1);
  for (EditorForm* f : {static_cast<EditorForm*>(&w.form1), static_cast<EditorForm*>(&w.form2)}) {
    EXPECT_EQ(f->Label1.Caption(), "200 msec");
    EXPECT_EQ(f->Label2.Caption(), "300 msec");
  }
  EXPECT_EQ(LinesSince(w.form1.Memo1, before), kClearedLines);
}

TEST(ChannelSetting, StereoShowsTheRightWindowAndMonoHidesIt) {
  for (const bool fileLoaded : {false, true}) {
    TestWorld w;
    if (fileLoaded) {
      w.app.LoadedFormat.nChannels = 2;
      w.app.LoadedData.assign(88200, 0);
      w.app.LoadedDataBytes = 88200 * 2;
    }
    int broughtToFront = 0;
    w.form2.OnBroughtToFront = [&] { ++broughtToFront; };
    PaintSomething(w);
    Generate(w);
    const std::size_t lines = w.form1.Memo1.Lines().size();

    // Stereo clears the block, shows the right window and brings it to the front exactly once. The
    // cleared pair is logged only when no file is loaded; with a file, nothing is logged.
    w.form1.RadioGroup2.SetItemIndex(1);
    EXPECT_TRUE(BlockIsZero(w));
    EXPECT_TRUE(w.form2.Visible());
    EXPECT_EQ(broughtToFront, 1);
    // Both views drawn from the cleared block.
    ExpectCurveOnRow(View(w.form1), 50);
    ExpectCurveOnRow(View(w.form2), 50);
    const std::vector<std::string> logged = fileLoaded ? std::vector<std::string>{} : kClearedLines;
    EXPECT_EQ(LinesSince(w.form1.Memo1, lines), logged);

    Generate(w);
    const std::size_t middle = w.form1.Memo1.Lines().size();
    w.form1.RadioGroup2.SetItemIndex(0);
    EXPECT_TRUE(BlockIsZero(w));
    EXPECT_FALSE(w.form2.Visible());
    EXPECT_EQ(LinesSince(w.form1.Memo1, middle), logged);
    // Going back to mono hides the right window but keeps its thumbnails, so thumbnail 0 still
    // differs from Image1.
    EXPECT_NE(Thumb(w.form2, 0), w.form2.Image1.Picture()) << "the right pictures stay";
  }
}

TEST(RchItem, OnlyStereoShowsTheRightWindow) {
  TestWorld w;
  const std::size_t lines = w.form1.Memo1.Lines().size();
  // In mono, Rch logs its two lines and leaves the right window hidden.
  w.form1.Rch1.Click();
  EXPECT_EQ(LinesSince(w.form1.Memo1, lines),
            (std::vector<std::string>{"ステレオ選択時のみ有効です。", ""}));
  EXPECT_FALSE(w.form2.Visible());

  w.form1.RadioGroup2.SetItemIndex(1);
  w.form2.Close();
  // After Close in stereo, Rch shows the window again and redraws its view from the block. A
  // full-scale block puts the curve on row 20.
  w.app.BlockSamples[0].fill(32767);
  w.form1.Rch1.Click();
  EXPECT_TRUE(w.form2.Visible());
  ExpectCurveOnRow(View(w.form2), 20);
}

// New leaves both windows and the state as a fresh start shows them, but for what it keeps: the
// log, the texts of the time labels, the status panels of the pointer and of the last action, and
// the right-channel window's view, which mono never redraws.
void ExpectStartState(TestWorld& w) {
  const TestWorld fresh;
  // Matches the lines of what New keeps, as listed above, so every other line must equal the fresh
  // world's.
  const StateFilter keptByNew = [](const std::string& line) {
    return line.starts_with("Memo1.") || line.starts_with("Label1.Caption=") ||
           line.starts_with("Label2.Caption=") || line.starts_with("StatusBar1.Panel0=") ||
           line.starts_with("StatusBar1.Panel1=");
  };
  EXPECT_EQ(
      StateDifference(DescribeWindow(w.form1, keptByNew), DescribeWindow(fresh.form1, keptByNew)),
      "");
  // The right window adds its view to the kept lines, because mono never redraws it.
  const StateFilter keptByNewRight = [&](const std::string& line) {
    return keptByNew(line) || line.starts_with("Image2.Picture=");
  };
  EXPECT_EQ(StateDifference(DescribeWindow(w.form2, keptByNewRight),
                            DescribeWindow(fresh.form2, keptByNewRight)),
            "");
  // The application state is compared whole, with nothing left out.
  EXPECT_EQ(StateDifference(DescribeState(w.app), DescribeState(fresh.app)), "");
}

TEST(NewCommand, FromStereoAtTenMsecRunsBothHandlersAndReturnsToTheStart) {
  TestWorld w;
  TForm1& f = w.form1;
  f.RadioGroup1.SetItemIndex(0);
  f.RadioGroup2.SetItemIndex(1);
  PaintSomething(w);
  SelectSegment(f, 3);
  SelectSegment(w.form2, 4);
  f.ScrollBox1.SetVertScrollPosition(200);
  w.form2.ScrollBox1.SetVertScrollPosition(300);
  Generate(w);
  f.TrackBar1.SetMax(5);
  f.TrackBar1.SetPosition(3);
  f.Label3.SetCaption("再生位置 3秒");
  f.StatusBar1.SetPanelText(2, "44100Hz 16bit");
  const std::size_t lines = f.Memo1.Lines().size();

  w.dialogs.AnswerBox(ui::IDYES);
  f.K3.Click();
  ASSERT_EQ(w.dialogs.shown.size(), 1u);
  EXPECT_EQ(w.dialogs.shown[0].text,
            "新規作成を行うと現在編集中のデータは初期化されます。よろしいですか？");
  EXPECT_EQ(w.dialogs.shown[0].title, f.Caption());
  EXPECT_EQ(w.dialogs.shown[0].flags, 0x44u);
  // The cleared pair appears twice before New's own line, and the test name ties this to both
  // setting handlers running.
  std::vector<std::string> expected = kClearedLines;
  expected.insert(expected.end(), kClearedLines.begin(), kClearedLines.end());
  expected.insert(expected.end(), {"新規作成しました。", ""});
  EXPECT_EQ(LinesSince(f.Memo1, lines), expected);
  ExpectStartState(w);
}

// Both settings start disabled and a 22050 Hz file is loaded at second 1. New logs only its own
// two lines and reaches the start state.
TEST(NewCommand, WithA22050HzFileLoadedUnlocksTheSettingsAndLeavesTheFileData) {
  TestWorld w;
  TForm1& f = w.form1;
  w.app.SampleRate = 22050;
  w.app.LoadedFormat = {1, 1, 22050, 44100, 2, 16, 0};
  w.app.LoadedFrameBytes = 2;
  w.app.LoadedData.assign(22050 * 3, 5);
  w.app.LoadedDataBytes = 22050 * 3 * 2;
  w.app.CurrentBlock = 1;
  f.RadioGroup1.SetEnabled(false);
  f.RadioGroup2.SetEnabled(false);
  f.TrackBar1.SetMax(2);
  f.TrackBar1.SetPosition(1);
  f.StatusBar1.SetPanelText(2, "22050Hz 16bit モノラル");
  const std::size_t lines = f.Memo1.Lines().size();

  w.dialogs.AnswerBox(ui::IDYES);
  f.K3.Click();
  EXPECT_EQ(LinesSince(f.Memo1, lines), (std::vector<std::string>{"新規作成しました。", ""}));
  ExpectStartState(w);

  PaintSomething(w);
  Generate(w);
  // Generating after New leaves all 66150 file samples at 5, so the write-back no longer reaches
  // the file data.
  EXPECT_EQ(Plain(w.app.LoadedData), std::vector<std::int16_t>(22050 * 3, 5));
}

// Answering No keeps the block, thumbnail 5, selection 3 and the log length exactly as they were.
TEST(NewCommand, AnsweredNoChangesNothing) {
  TestWorld w;
  PaintSomething(w);
  SelectSegment(w.form1, 3);
  Generate(w);
  const auto block = w.app.BlockSamples;
  const gdi::Picture thumb = Thumb(w.form1, 5);
  const std::size_t lines = w.form1.Memo1.Lines().size();
  w.dialogs.AnswerBox(ui::IDNO);
  w.form1.K3.Click();
  EXPECT_TRUE(w.app.BlockSamples == block);
  EXPECT_TRUE(Thumb(w.form1, 5) == thumb);
  EXPECT_EQ(w.app.SelectedSegment, 3);
  EXPECT_EQ(w.form1.Memo1.Lines().size(), lines);
}

}  // namespace
