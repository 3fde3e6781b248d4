// "--from-wavetable": a wavetable made elsewhere drawn into a strip of ten pictures as the import
// draws it, the trips out to a wavetable and back in that leave it unchanged, and the tables and
// command lines it refuses, each with its reason.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/command_line.h"
#include "cli/conversions.h"
#include "commands/segment_files.h"
#include "picturefile/png_file.h"
#include "render/blank_segment.h"
#include "support/temp_dir.h"
#include "support/test_world.h"
#include "support/wav_files.h"
#include "wavetablefile/cycle_picture.h"

namespace {

// Tests of the --from-wavetable conversion and of its command-line checks. A wavetable is drawn
// into a PNG strip of kSegmentCount pictures stacked vertically, one frame per picture, with blank
// pictures after the last frame. The helpers run a conversion in-process through ParseCommandLine
// and RunConversion with its output captured, cut one picture out of a strip, draw a blank
// picture, and build a .wt file. Round trips through --draw, --wavetable and --from-wavetable must
// reproduce files byte for byte. Refused tables and lines must fail with a one-line reason and
// leave no file behind.
int Convert(const std::vector<std::string>& arguments, std::string* err = nullptr) {
  std::ostringstream out;
  const int code = cli::RunConversion(cli::ParseCommandLine(arguments), out);
  if (err) *err = out.str();
  return code;
}

// Picture k of a strip file, as the window would hold it.
gdi::Picture StripPicture(const std::string& path, int k) {
  // The size callback accepts any size; the read itself is checked on the next line.
  const auto strip = picturefile::ReadPng(path, [](int, int) { return true; });
  EXPECT_TRUE(strip);
  gdi::Picture picture(kCanvasWidth, kCanvasHeight);
  // On a failed read a blank-sized picture is returned, so the caller's comparison fails instead
  // of reading a missing strip.
  if (!strip) return picture;
  for (int y = 0; y < kCanvasHeight; ++y) {
    for (int x = 0; x < kCanvasWidth; ++x) {
      // Picture k occupies rows kCanvasHeight * k up to kCanvasHeight * (k + 1) of the strip; for
      // k = 3, its first row is 3 * kCanvasHeight.
      const gdi::RgbaPixel px = strip.value().At(x, kCanvasHeight * k + y);
      // Red goes to the low byte, green to bits 8 to 15 and blue to bits 16 to 23; alpha is
      // dropped.
      picture.SetPixel(x, y, gdi::Color{px.r} | gdi::Color{px.g} << 8 | gdi::Color{px.b} << 16);
    }
  }
  return picture;
}

// The picture a strip holds where no frame was drawn, for the given rate.
gdi::Picture BlankPicture(int rate) {
  gdi::Picture picture(kCanvasWidth, kCanvasHeight);
  gdi::Canvas canvas(picture);
  render::DrawBlankSegment(canvas, kCanvasLeftMargin, kCanvasTopMargin, rate);
  return picture;
}

// Layout as written: the four bytes "vawt", the frame size in 4 little-endian bytes, the frame
// count in 2, the flag value 0x4 | 0x8 in 2, then the samples.
Bytes Wt(std::uint32_t frameSize, std::uint16_t frames, const std::vector<std::int16_t>& samples) {
  Bytes out = {'v', 'a', 'w', 't'};
  PutLE(out, frameSize, 4);
  PutLE(out, frames, 2);
  PutLE(out, 0x4 | 0x8, 2);
  const Bytes data = SamplesLE(samples);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

TEST(FromWavetable, DecidedPicturesGoOutAndComeBackAsTheSameWavetableAtEitherRate) {
  for (const int rate : {44100, 48000}) {
    SCOPED_TRACE(rate);
    TempDir dir;
    const std::string r = std::to_string(rate);
    const std::string in = dir.Write(
        "in.wav", Wave16(1, static_cast<std::uint32_t>(rate), PatternSamples(2 * 44100, 9)));
    // One second is drawn into pictures first, so the exported wavetable starts from decided
    // pictures rather than blank ones.
    ASSERT_EQ(Convert({"--draw", in, "-o", dir.File("decided.png"), "--second=1"}), 0);
    ASSERT_EQ(
        Convert({"--wavetable", dir.File("decided.png"), "-o", dir.File("t1.wav"), "--rate", r}),
        0);
    ASSERT_EQ(
        Convert({"--from-wavetable", dir.File("t1.wav"), "-o", dir.File("in1.png"), "--rate", r}),
        0);
    ASSERT_EQ(Convert({"--wavetable", dir.File("in1.png"), "-o", dir.File("t2.wav"), "--rate", r}),
              0);
    ASSERT_EQ(
        Convert({"--from-wavetable", dir.File("t2.wav"), "-o", dir.File("in2.png"), "--rate=" + r}),
        0);
    // Export, import, export: the same wavetable; an imported strip comes back the same.
    EXPECT_EQ(ReadBytes(dir.File("t2.wav")), ReadBytes(dir.File("t1.wav")));
    EXPECT_EQ(ReadBytes(dir.File("in2.png")), ReadBytes(dir.File("in1.png")));
    // Picture 3 differs from blank, so the round trip compared drawn content and not just empty
    // pictures.
    EXPECT_NE(StripPicture(dir.File("in1.png"), 3), BlankPicture(rate));
  }
}

TEST(FromWavetable, PenDrawnPicturesExportedByTheWindowComeBackAsTheSameWavetable) {
  TestWorld w;
  TempDir dir;
  // Pictures 0, 4 and 9 each get a stroke shifted by k, so a picture swapped or dropped on the way
  // shows up.
  for (const int k : {0, 4, 9}) {
    w.form1.ScrollBox1.Children()[static_cast<std::size_t>(k)]->Click();
    Drag(w.form1, {{40 + k, 60}, {120, 180 - 7 * k}, {121, 30}, {250, 210}, {400, 100}});
  }
  w.dialogs.AnswerSave({true, dir.File("pen.wav")});
  w.form1.ExportWavetableItem.Click();
  ASSERT_EQ(Convert({"--from-wavetable", dir.File("pen.wav"), "-o", dir.File("pen.png")}), 0);
  ASSERT_EQ(Convert({"--wavetable", dir.File("pen.png"), "-o", dir.File("again.wav")}), 0);
  // Only the sample data is compared, not the whole files.
  EXPECT_EQ(DataSamples(ReadBytes(dir.File("again.wav"))),
            DataSamples(ReadBytes(dir.File("pen.wav"))));
}

TEST(FromWavetable, DrawsOneCycleIntoTheFirstPictureAndATableIntoAllTen) {
  TempDir dir;
  std::vector<std::int16_t> samples;
  // Five frames of 256 samples: in each, the first 128 are positive and the rest negative, with
  // size 100 × (frame + 1), so frame 0 is ±100 and frame 4 is ±500.
  for (int i = 0; i < 5 * 256; ++i) {
    samples.push_back(static_cast<std::int16_t>((i % 256 < 128 ? 1 : -1) * 100 * (i / 256 + 1)));
  }
  const std::vector<std::int16_t> cycle(samples.begin(), samples.begin() + 256);
  const struct {
    const char* name;
    std::string file;
    std::vector<std::string> more;
    int drawn;  // pictures drawn, each from its frame of `samples`
    // Samples per drawn picture, used to cut `samples` into frames.
    int frameSize;
  } cases[] = {
      {"a single cycle", dir.Write("one.wav", Wave16(1, 44100, cycle)), {}, 1, 256},
      {"five frames of a .wt", dir.Write("five.wt", Wt(256, 5, samples)), {}, 5, 256},
      {"a length of 1280 cut by --frame",
       dir.Write("cut.wav", Wave16(1, 44100, samples)),
       {"--frame", "256"},
       5,
       256},
      {"the same length whole", dir.Write("whole.wav", Wave16(1, 44100, samples)), {}, 1, 1280},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments = {"--from-wavetable", c.file,   "-o",
                                          dir.File("s.png"),  "--rate", "48000"};
    arguments.insert(arguments.end(), c.more.begin(), c.more.end());
    std::string err;
    ASSERT_EQ(Convert(arguments, &err), 0) << err;
    for (int k = 0; k < kSegmentCount; ++k) {
      gdi::Picture expected = BlankPicture(48000);
      // Pictures from c.drawn on must stay blank. For k = 2 and frames of 256, the expected
      // picture is drawn from samples 512 to 767.
      if (k < c.drawn) {
        wavetablefile::DrawFrame(
            expected,
            std::span(samples).subspan(static_cast<std::size_t>(k * c.frameSize),
                                       static_cast<std::size_t>(c.frameSize)),
            commands::kSegmentGeometry, 48000);
      }
      EXPECT_TRUE(StripPicture(dir.File("s.png"), k) == expected) << "picture " << k;
    }
  }
}

TEST(FromWavetable, TablesItCannotReadAndLinesItCannotRunSayWhyAndLeaveNoFile) {
  TempDir dir;
  // 5120 samples are divided evenly by 256, 512 and 1024 (20, 10 or 5 frames), so no single frame
  // size follows.
  const std::string ambiguous = dir.Write("odd.wav", Wave16(1, 44100, PatternSamples(5120)));
  // The header promises 4 frames of 256 (1024 samples), but only 1000 follow.
  const std::string shortWt = dir.Write("short.wt", Wt(256, 4, PatternSamples(1000)));
  const struct {
    std::vector<std::string> arguments;
    std::string reason;
  } cases[] = {
      {{"--from-wavetable", ambiguous, "-o", dir.File("x.png")},
       "the frame size cannot be told from 5120 samples; give one (256, 512, 1024 divide them)"},
      {{"--from-wavetable", ambiguous, "-o", dir.File("x.png"), "--frame=300"},
       "frames of 300 samples do not divide the samples"},
      {{"--from-wavetable", shortWt, "-o", dir.File("x.png")}, "do not match"},
      {{"--from-wavetable", dir.File("none.wav"), "-o", dir.File("x.png")}, "cannot open"},
      {{"--from-wavetable", ambiguous, "-o", dir.File("no/x.png"), "--frame", "512"},
       "No such file or directory"},
  };
  for (const auto& c : cases) {
    std::string err;
    // Each failure exits 1 with its reason on exactly one line.
    EXPECT_EQ(Convert(c.arguments, &err), 1) << c.reason;
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line: " << err;
  }
  // Only the two inputs remain: no failed case wrote an output, and no directory "no" was made.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"odd.wav", "short.wt"}));

  using Action = cli::CommandLine::Action;
  // --frame is taken attached and --rate apart in the same line.
  const cli::CommandLine taken = cli::ParseCommandLine(
      {"--from-wavetable", "t.wt", "-o", "s.png", "--frame=512", "--rate", "48000"});
  EXPECT_EQ(taken.action, Action::FromWavetable);
  EXPECT_EQ(taken.frame, 512);
  EXPECT_EQ(taken.rate, 48000);
  // Each line must be refused before any file is read, with exactly this problem text.
  const struct {
    std::vector<std::string> arguments;
    std::string problem;
  } refused[] = {
      {{"--from-wavetable", "t.wav", "-o", "s.png", "--frame", "256", "--frame=256"},
       "--frame is given more than once"},
      {{"--from-wavetable", "t.wav", "-o", "s.png", "--frame", "0"},
       "--frame needs a frame size of 1 or more samples"},
      {{"--from-wavetable", "t.wav", "-o", "s.png", "--second", "1"},
       "--second does not go with --from-wavetable"},
      {{"--wavetable", "p.png", "-o", "t.wav", "--frame", "256"},
       "--frame does not go with --wavetable"},
      {{"--from-wavetable", "t.wav"}, "--from-wavetable needs -o OUTPUT"},
      {{"--from-wavetable", "a.wav", "b.wav", "-o", "s.png"},
       "too many input files for --from-wavetable"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const cli::CommandLine line = cli::ParseCommandLine(c.arguments);
    EXPECT_EQ(line.action, Action::UsageError);
    EXPECT_EQ(line.problem, c.problem);
  }
  // The usage text must show the --from-wavetable form with both table kinds.
  EXPECT_NE(cli::UsageText().find("--from-wavetable TABLE.wav|TABLE.wt"), std::string::npos);
}

}  // namespace
