// Each window's picture files through its popup menu: the strip out and back in, one picture in,
// the wavetable out, and the files that are refused or cannot be written, which change nothing.
// Then the command line's conversions against what the window makes of the same second.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/command_line.h"
#include "cli/conversions.h"
#include "commands/segment_files.h"
#include "picturefile/png_file.h"
#include "support/test_world.h"
#include "support/wav_files.h"
#include "synth/wavetable.h"
#include "wavefile/wave_loader.h"

namespace {

// Strokes in several pictures of the window, the canvas left on picture `last`.
void DrawStrokes(EditorForm& f, int seed, int last) {
  // Clicking child k selects picture k before dragging. The points depend on `seed` and `k`, so
  // the two windows and the three pictures each get different strokes. The last pass leaves
  // picture `last` selected.
  for (const int k : {0, 4, last}) {
    f.ScrollBox1.Children()[static_cast<std::size_t>(k)]->Click();
    Drag(f, {{40 + seed, 60}, {120, 180 - 7 * k}, {250, 30 + seed}, {400, 200}});
  }
}

TEST(PictureFiles, EachWindowsStripGoesOutAndComesBackAsTheSamePictures) {
  TestWorld w;
  TempDir dir;
  w.form1.RadioGroup2.SetItemIndex(1);  // stereo: the right-channel window shows
  DrawStrokes(w.form1, 3, 7);
  DrawStrokes(w.form2, 11, 2);
  // Snapshots taken before export; after New and import, each window must match its own snapshot
  // exactly.
  const auto main = StoredPictures(w.form1);
  const auto right = StoredPictures(w.form2);

  const struct {
    EditorForm& window;
    std::string file;
  } windows[] = {{w.form1, dir.File("main.png")}, {w.form2, dir.File("right.png")}};
  for (const auto& c : windows) {
    // The log is read from form1 even when form2 exports, because both windows are expected to
    // write to the main window's memo.
    const LogSince log(w.form1);
    w.dialogs.AnswerSave({true, c.file});
    c.window.ExportPicturesItem.Click();
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"画像出力中...", "完了！", "出力ファイル：" + c.file}));
    EXPECT_EQ(w.dialogs.saveOptions.back().filter.description, "PNG画像 (*.png)");
    EXPECT_EQ(w.dialogs.saveOptions.back().defaultExtension, "png");
  }

  // New makes every picture blank; the strips bring them back, each into its own window.
  w.dialogs.AnswerBox(ui::IDYES);
  w.form1.K3.Click();
  // Without this check, a New that changed nothing would make the round trip pass trivially.
  ASSERT_NE(StoredPictures(w.form1), main);
  for (const auto& c : windows) {
    const LogSince log(w.form1);
    w.dialogs.AnswerOpen(c.file);
    c.window.ImportPicturesItem.Click();
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"画像読み込み中...", "完了！", "入力ファイル：" + c.file}));
  }
  EXPECT_EQ(StoredPictures(w.form1), main);
  EXPECT_EQ(StoredPictures(w.form2), right);
  // The canvas shows the selected picture (the first, after New).
  EXPECT_EQ(w.form1.Image1.Picture(), main[0]);
  EXPECT_EQ(w.form2.Image1.Picture(), right[0]);
}

// A strip holding one 510 × 240 picture, copied from picture 6, is written outside the window.
// Importing it while picture 2 is selected must overwrite picture 2 alone and show it on the
// canvas.
TEST(PictureFiles, AnImageOfOnePictureReplacesTheSelectedOneOnly) {
  TestWorld w;
  TempDir dir;
  DrawStrokes(w.form1, 5, 6);
  const auto before = StoredPictures(w.form1);
  const std::array<const gdi::Picture*, 1> one{&before[6]};
  const std::string file = dir.File("one.png");
  ASSERT_TRUE(picturefile::WritePng(file, picturefile::StripOf(one, {510, 240, 1})));

  w.form1.ScrollBox1.Children()[2]->Click();
  w.dialogs.AnswerOpen(file);
  w.form1.ImportPicturesItem.Click();
  auto expected = before;
  expected[2] = before[6];
  EXPECT_EQ(StoredPictures(w.form1), expected);
  EXPECT_EQ(w.form1.Image1.Picture(), before[6]);
}

TEST(PictureFiles, RefusedImagesAndFailedWritesChangeNothingAndSayWhy) {
  TestWorld w;
  TempDir dir;
  DrawStrokes(w.form1, 1, 3);
  const auto before = StoredPictures(w.form1);
  const gdi::Picture canvas = w.form1.Image1.Picture();
  const std::string wrongSize = dir.File("small.png");
  ASSERT_TRUE(picturefile::WritePng(wrongSize, gdi::RgbaImage(100, 100)));

  // A header of a strip, then a chunk that claims 2 GiB.
  std::vector<std::uint8_t> bomb = {0x89, 'P',  'N',  'G',  '\r', '\n', 0x1A, '\n', 0,    0, 0,
                                    13,   'I',  'H',  'D',  'R',  0,    0,    0x01, 0xFE, 0, 0,
                                    0x09, 0x60, 8,    6,    0,    0,    0,    0,    0,    0, 0,
                                    0x7F, 0xFF, 0xFF, 0xFF, 't',  'E',  'X',  't'};
  // Pads the file to 64 bytes with 'x', so the file ends long before the chunk's claimed length.
  bomb.resize(64, 'x');
  // A folder named like a PNG, so the import reaches a path that exists but is not a regular file.
  std::filesystem::create_directory(dir.File("folder.png"));

  const struct {
    std::string path;
    std::string reason;
    std::string detail;  // after the path
  } refusals[] = {
      {wrongSize, "この大きさの画像は読み込めません。", " は 100 × 100 ピクセルの画像です。"},
      {dir.Write("notes.png", {'n', 'o', 't', 'e', 's'}), "PNG画像として読み込めないファイルです。",
       " はPNG画像ではありません（先頭にPNGの印がありません）。"},
      {dir.Write("empty.png", {}), "PNG画像として読み込めないファイルです。",
       " は空のファイルです。"},
      {dir.Write("bomb.png", bomb), "PNG画像として読み込めないファイルです。",
       " のチャンク「tEXt」は、ファイルの終わりを越える長さになっています。"},
      {dir.File("gone.png"), "ファイルを読み込めませんでした。",
       " を開けません（ファイルが見つかりません）。"},
      {dir.File("folder.png"), "ファイルを読み込めませんでした。",
       " はフォルダで、通常のファイルではありません。"},
  };
  // For each bad file, the box must start with the reason, name the accepted 510 × 2400 size and
  // end with the path plus the detail. The std::min keeps substr from throwing when the box text
  // is shorter than the detail.
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.path);
    const LogSince log(w.form1);
    w.dialogs.AnswerOpen(c.path);
    w.dialogs.AnswerBox(ui::IDOK);
    w.form1.ImportPicturesItem.Click();
    ASSERT_FALSE(w.dialogs.shown.empty());
    const ShownBox& box = w.dialogs.shown.back();
    EXPECT_EQ(box.title, "Sonoquill");
    EXPECT_EQ(box.flags, ui::MB_ICONEXCLAMATION);
    EXPECT_EQ(box.text.rfind(c.reason, 0), 0u) << box.text;
    EXPECT_NE(box.text.find("510 × 2400"), std::string::npos) << "says what is accepted";
    // The detail is in the same words as the box, the path aside.
    const std::string detail = c.path + c.detail;
    EXPECT_EQ(box.text.substr(box.text.size() - std::min(box.text.size(), detail.size())), detail);
    const std::vector<std::string> lines = log.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "画像読み込み中...");
    ASSERT_GE(lines.size(), 3u);
    // The memo is expected to end with the detail followed by an empty line, and to contain no
    // "完了！" anywhere.
    EXPECT_EQ(lines[lines.size() - 2], detail);
    EXPECT_EQ(lines.back(), "") << "the detail ends in a line break";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "完了！"), 0);
    EXPECT_EQ(StoredPictures(w.form1), before);
    EXPECT_EQ(w.form1.Image1.Picture(), canvas);
  }

  // Writes into a folder that is not there: the box says so, and no "完了！".
  for (ui::MenuItem* item : {&w.form1.ExportPicturesItem, &w.form1.ExportWavetableItem}) {
    const LogSince log(w.form1);
    w.dialogs.AnswerSave({true, dir.File("missing/out.file")});
    w.dialogs.AnswerBox(ui::IDOK);
    item->Click();
    EXPECT_NE(w.dialogs.shown.back().text.find("を書き出せませんでした。"), std::string::npos);
    const std::vector<std::string> lines = log.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "完了！"), 0);
  }
  // Only the five files the test made may remain: no partial PNG or wavetable, and no "missing"
  // folder created by the failed writes.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"bomb.png", "empty.png", "folder.png",
                                                     "notes.png", "small.png"}));
}

TEST(PictureFiles, AnImportDuringPlaybackChangesThePicturesOnly) {
  TestWorld w;
  TempDir dir;
  DrawStrokes(w.form1, 2, 5);
  const std::string file = dir.File("strip.png");
  w.dialogs.AnswerSave({true, file});
  w.form1.ExportPicturesItem.Click();
  w.form1.Button2.Click();  // 生成
  w.dialogs.AnswerBox(ui::IDYES);
  w.form1.K3.Click();  // New: blank pictures, a silent block
  // The block and a blank picture are captured after New, so the checks after import can tell
  // pictures from sound.
  const BlockCopy block = w.app.BlockSamples[0];
  const gdi::Picture blank = Thumb(w.form1, 0);
  w.form1.Button3.Click();  // 再生
  ASSERT_FALSE(w.form1.Button3.Enabled());

  w.dialogs.AnswerOpen(file);
  w.form1.ImportPicturesItem.Click();
  // After import, 44100 frames of playback must leave the play button disabled and the block
  // unchanged: only the pictures may change.
  w.Play(44100);
  EXPECT_FALSE(w.form1.Button3.Enabled()) << "still playing";
  EXPECT_EQ(w.app.BlockSamples[0], block);
  EXPECT_NE(Thumb(w.form1, 0), blank) << "the pictures came in";
  w.form1.Button4.Click();
}

// The exported wavetable is mono at 44100 Hz and holds 10 × 2048 samples. Each 2048-sample frame
// must equal StretchCycle of the cycle drawn in the picture with the same index.
TEST(PictureFiles, TheWavetableHoldsOneStretchedCycleForEachPicture) {
  TestWorld w;
  TempDir dir;
  DrawStrokes(w.form1, 4, 9);
  const std::string file = dir.File("table.wav");
  w.dialogs.AnswerSave({true, file});
  w.form1.ExportWavetableItem.Click();
  EXPECT_EQ(w.dialogs.saveOptions.back().filter.description, "Wave files (*.wav)");

  wavefile::Result<wavefile::LoadedWave> wave = wavefile::LoadWaveFile(file);
  ASSERT_TRUE(wave) << wave.error().Text();
  EXPECT_EQ(wave.value().format.nChannels, 1);
  EXPECT_EQ(wave.value().format.nSamplesPerSec, 44100u);
  const std::vector<std::int16_t> data = Plain(wave.value().data);
  ASSERT_EQ(data.size(), 10u * 2048u);
  bool anySound = false;
  for (int k = 0; k < kSegmentCount; ++k) {
    const synth::WavetableFrame frame = synth::StretchCycle(
        synth::DrawnCycle(Thumb(w.form1, k), commands::kSegmentGeometry, 44100));
    const std::vector<std::int16_t> written(data.begin() + k * 2048,
                                            data.begin() + k * 2048 + 2048);
    EXPECT_EQ(written, std::vector<std::int16_t>(frame.begin(), frame.end())) << "frame " << k;
    // Keeps the frame comparison from passing with every picture silent.
    anySound = anySound || frame != synth::WavetableFrame{};
  }
  EXPECT_TRUE(anySound);
}

// The conversions' exit code, with their stderr.
int Convert(const std::vector<std::string>& arguments, std::string* err = nullptr) {
  // The conversion's error text goes into this stream, and it reaches the caller only when `err`
  // is not null.
  std::ostringstream out;
  const int code = cli::RunConversion(cli::ParseCommandLine(arguments), out);
  if (err) *err = out.str();
  return code;
}

TEST(CommandLine, DrawThenRenderGivesTheSecondThatTheWindowSavesAfterDecideAndGenerate) {
  const struct {
    std::uint16_t channels;
    std::uint32_t rate;
    int second;
  } cases[] = {{1, 48000, 2}, {2, 44100, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.channels);
    TestWorld w;
    TempDir dir;
    // For {1, 48000, 2}, perSecond is 48000 and the rendered second starts at sample 96000 of the
    // saved file. For {2, 44100, 1}, perSecond is 88200 and it starts at 88200. The 7 extra input
    // samples leave a partial fourth second.
    const std::size_t perSecond = std::size_t{c.channels} * c.rate;
    const std::string in =
        dir.Write("in.wav", Wave16(c.channels, c.rate, PatternSamples(3 * perSecond + 7, 5)));

    w.dialogs.AnswerOpen(in);
    w.form1.K4.Click();
    w.form1.TrackBar1.SetPosition(c.second);
    w.form1.Button5.Click();  // 決定
    w.form1.Button2.Click();  // 生成
    w.dialogs.AnswerSave({true, dir.File("saved.wav")});
    w.form1.K5.Click();
    const std::vector<std::int16_t> saved = DataSamples(ReadBytes(dir.File("saved.wav")));

    const std::string n = std::to_string(c.second);
    std::vector<std::string> render = {"--render", dir.File("left.png")};
    ASSERT_EQ(Convert({"--draw", in, "-o", dir.File("left.png"), "--second", n}), 0);
    // Only a stereo file gets a second, --right strip, and render takes that strip as its second
    // input.
    if (c.channels == 2) {
      ASSERT_EQ(Convert({"--draw", in, "-o", dir.File("right.png"), "--second", n, "--right"}), 0);
      render.push_back(dir.File("right.png"));
    }
    render.insert(render.end(), {"-o", dir.File("cli.wav"), "--rate", std::to_string(c.rate)});
    ASSERT_EQ(Convert(render), 0);

    const std::vector<std::int16_t> made = DataSamples(ReadBytes(dir.File("cli.wav")));
    ASSERT_EQ(made.size(), perSecond);
    const auto from = saved.begin() + static_cast<std::ptrdiff_t>(c.second * perSecond);
    EXPECT_TRUE(std::equal(made.begin(), made.end(), from)) << "second " << c.second;
    // And the strip is what the window's "決定" drew.
    const auto strip = picturefile::ReadPng(dir.File("left.png"), [](int, int) { return true; });
    ASSERT_TRUE(strip);
    for (int k = 0; k < kSegmentCount; ++k) {
      const gdi::Picture& p = Thumb(w.form1, k);
      for (int y = 0; y < 240; y += 7) {
        for (int x = 0; x < 510; x += 3) {
          const gdi::RgbaPixel px = strip.value().At(x, 240 * k + y);
          // The PNG's r, g and b bytes are packed into the low, middle and high bytes of a
          // gdi::Color. Picture k sits at row offset 240 × k in the strip. Only every 7th row and
          // every 3rd column are compared.
          ASSERT_EQ(p.Pixel(x, y),
                    gdi::Color{px.r} | gdi::Color{px.g} << 8 | gdi::Color{px.b} << 16)
              << "picture " << k << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(CommandLine, ConversionsThatCannotRunSayWhyAndLeaveNoFile) {
  TempDir dir;
  const std::string mono = dir.Write("mono.wav", Wave16(1, 44100, PatternSamples(44100)));
  const struct {
    std::vector<std::string> arguments;
    std::string reason;
  } cases[] = {
      {{"--draw", mono, "-o", dir.File("x.png"), "--right"}, "--right needs a stereo file"},
      {{"--draw", mono, "-o", dir.File("x.png"), "--second", "5"}, "has seconds 0 to 1"},
      {{"--draw", dir.File("none.wav"), "-o", dir.File("x.png")}, "cannot open"},
      {{"--render", mono, "-o", dir.File("x.wav")}, "not a PNG image"},
      {{"--draw", mono, "-o", dir.File("no/x.png")}, "No such file or directory"},
  };
  // Each failing conversion must return 1, print exactly one line containing its reason, and, as
  // checked after the loop, write no file.
  for (const auto& c : cases) {
    std::string err;
    EXPECT_EQ(Convert(c.arguments, &err), 1) << c.reason;
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line: " << err;
  }
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"mono.wav"});
}

TEST(CommandLine, AnOutputThatIsAnInputIsRefusedAndTheInputKept) {
  TempDir dir;
  const std::string wav = dir.Write("st.wav", Wave16(2, 44100, PatternSamples(2 * 44100, 3)));
  const std::string in = dir.File("in.png");
  const std::string other = dir.File("a.png");
  ASSERT_EQ(Convert({"--draw", wav, "-o", in}), 0);
  ASSERT_EQ(Convert({"--draw", wav, "-o", other, "--right"}), 0);
  std::filesystem::create_symlink("in.png", dir.File("link.png"));
  std::filesystem::create_hard_link(in, dir.File("hard.png"));
  const std::vector<std::uint8_t> wavBytes = ReadBytes(wav);
  const std::vector<std::uint8_t> inBytes = ReadBytes(in);

  // The output is made to name an input in several ways: the same path, a path through ".", a
  // symlink to the input and a hard link to it. Each must be refused before anything is written,
  // with both inputs byte-for-byte unchanged.
  const std::vector<std::vector<std::string>> cases = {
      {"--draw", wav, "-o", wav},
      {"--render", in, "-o", in},
      {"--render", other, in, "-o", dir.File(".") + "/in.png"},
      {"--wavetable", in, "-o", in},
      {"--wavetable", in, "-o", dir.File("link.png")},
      {"--render", dir.File("link.png"), "-o", in},
      {"--render", in, other, "-o", dir.File("hard.png")},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments.front() + " ... -o " + arguments.back());
    std::string err;
    EXPECT_EQ(Convert(arguments, &err), 1);
    EXPECT_NE(err.find("is the input"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line: " << err;
    EXPECT_EQ(ReadBytes(wav), wavBytes);
    EXPECT_EQ(ReadBytes(in), inBytes);
  }
  // The symlink must still be a link, not replaced by a written file.
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.png")));
}

}  // namespace
