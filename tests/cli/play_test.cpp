// "--play": a MIDI file played on the instrument of a strip's ten cycles is, sample for sample,
// what the engine renders for the song's events on their frames; the files it cannot play and
// the command lines it cannot run each say why.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "cli/command_line.h"
#include "cli/conversions.h"
#include "instrument/band_limited_tables.h"
#include "instrument/engine.h"
#include "support/midi_files.h"
#include "support/temp_dir.h"
#include "support/wav_files.h"
#include "wavefile/wave_loader.h"

namespace {

using midi_files::Cat;
using midi_files::Header;
using midi_files::Tempo;
using midi_files::Track;

// 96 ticks per quarter, 120 bpm and 240 bpm from tick 192 (1 s) on; the second track ends at tick
// 336 (1.375 s) with note 67 still held.
const midi_files::Bytes kSong = Cat({
    Header(1, 2, 96),
    Track(Cat({Tempo(0, 500000), Tempo(192, 250000)})),
    Track({0x00, 0x90, 60,   100,   // tick 0
           0x60, 64,   90,          // tick 96, running status
           0x60, 0xE0, 0x00, 0x50,  // tick 192: bend up
           0x00, 0x80, 60,   0x40,  // tick 192
           0x30, 0xB0, 0x01, 0x40,  // tick 240: the modulation wheel moves the position
           0x30, 0x90, 64,   0x00,  // tick 288: a note-off by velocity 0
           0x00, 67,   110},        // tick 288
          48),
});

struct Expected {
  std::vector<instrument::NoteEvent> events;
  std::uint64_t endFrame;
};

// kSong's events at 48000 and 44100 Hz, worked out by hand (1.125 s at 44100 Hz is 49612.5
// frames, rounded up).
Expected SongAt(int rate) {
  const bool at48 = rate == 48000;
  const std::uint64_t half = at48 ? 24000 : 22050, one = at48 ? 48000 : 44100,
                      wheel = at48 ? 54000 : 49613, last = at48 ? 60000 : 55125;
  return {{{0, 0x90, 60, 100},
           {half, 0x90, 64, 90},
           {one, 0xE0, 0x00, 0x50},
           {one, 0x80, 60, 0x40},
           {wheel, 0xB0, 0x01, 0x40},
           {last, 0x80, 64, 0},
           {last, 0x90, 67, 110}},
          at48 ? 66000u : 60638u};
}

int Convert(const std::vector<std::string>& arguments, std::string* err = nullptr) {
  std::ostringstream out;
  const int code = cli::RunConversion(cli::ParseCommandLine(arguments), out);
  if (err) *err = out.str();
  return code;
}

// A strip of ten different pictures: a second of a file drawn as "決定" draws it.
std::string MakeStrip(const TempDir& dir) {
  const std::string wave = dir.Write("in.wav", Wave16(1, 44100, PatternSamples(44100, 3)));
  EXPECT_EQ(Convert({"--draw", wave, "-o", dir.File("strip.png")}), 0);
  return dir.File("strip.png");
}

// The ten cycles "--wavetable" reads from `strip` at `rate`.
std::vector<synth::WavetableFrame> WavetableCycles(const TempDir& dir, const std::string& strip,
                                                   int rate) {
  const std::string table = dir.File("table.wav");
  EXPECT_EQ(Convert({"--wavetable", strip, "-o", table, "--rate", std::to_string(rate)}), 0);
  wavefile::Result<wavefile::LoadedWave> wave = wavefile::LoadWaveFile(table);
  std::vector<synth::WavetableFrame> cycles(instrument::kFrameCount);
  EXPECT_TRUE(wave) << wave.error().Text();
  if (!wave) return cycles;
  const std::vector<std::int16_t> samples = Plain(wave.value().data);
  EXPECT_EQ(samples.size(), cycles.size() * 2048);
  for (std::size_t i = 0; i < std::min(samples.size(), cycles.size() * 2048); ++i) {
    cycles[i / 2048][i % 2048] = samples[i];
  }
  return cycles;
}

// What the engine renders from `cycles` for `song`, with every channel's notes released at its
// end, and 0.1 s after: `block` frames at a time, each block's events posted just before it.
std::vector<float> EngineRender(const std::vector<synth::WavetableFrame>& cycles, int rate,
                                double position, const Expected& song, std::uint64_t block) {
  const auto engine = std::make_unique<instrument::Engine>();
  engine->Tables().Offer(instrument::TableBuilder().Build(cycles, rate));
  engine->SetPosition(position);
  std::vector<instrument::NoteEvent> events = song.events;
  for (std::uint8_t channel = 0; channel < 16; ++channel) {
    events.push_back({song.endFrame, static_cast<std::uint8_t>(0xB0 | channel), 123, 0});
  }
  auto& queue = engine->Queue(instrument::Engine::kUserInterface);
  const std::uint64_t frames = song.endFrame + static_cast<std::uint64_t>(rate / 10);
  std::vector<float> rendered(2 * frames);
  std::size_t next = 0;
  for (std::uint64_t at = 0; at < frames; at += block) {
    const std::uint64_t count = std::min(block, frames - at);
    for (; next < events.size() && events[next].frame < at + count; ++next) {
      EXPECT_TRUE(queue.Push(events[next]));
    }
    engine->Render(rendered.data() + 2 * at, static_cast<std::uint32_t>(count));
  }
  return rendered;
}

// Plays `song` with `options`, and checks that every sample written is the engine's own sample
// rounded to 16 bits. The samples written.
std::vector<std::int16_t> PlayAndCompare(const TempDir& dir, const std::string& strip,
                                         const std::string& song,
                                         const std::vector<std::string>& options,
                                         const std::vector<float>& rendered, int rate) {
  std::vector<std::string> arguments = {"--play", song, "--with", strip, "-o", dir.File("out.wav")};
  arguments.insert(arguments.end(), options.begin(), options.end());
  std::string err;
  EXPECT_EQ(Convert(arguments, &err), 0) << err;
  EXPECT_EQ(err, "");
  const midi_files::Bytes file = ReadBytes(dir.File("out.wav"));
  EXPECT_EQ(ReadLE16(file, 22), 2u);
  EXPECT_EQ(ReadLE32(file, 24), static_cast<std::uint32_t>(rate));
  const std::vector<std::int16_t> written = DataSamples(file);
  EXPECT_EQ(written.size(), rendered.size());
  for (std::size_t i = 0; i < std::min(written.size(), rendered.size()); ++i) {
    if (std::fabs(written[i] - rendered[i]) > 0.5f) {
      ADD_FAILURE() << "sample " << i << ": " << written[i] << " written, " << rendered[i]
                    << " rendered";
      break;
    }
  }
  return written;
}

TEST(PlayCommand, WritesWhatTheEngineRendersForTheSongsEventsOnTheirFrames) {
  const struct {
    std::vector<std::string> options;
    int rate;
    double position;
  } cases[] = {{{}, 48000, 1.0}, {{"--rate", "44100", "--position", "3.5"}, 44100, 3.5}};
  TempDir dir;
  const std::string strip = MakeStrip(dir);
  const std::string song = dir.Write("song.mid", kSong);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    const Expected expected = SongAt(c.rate);
    // In one block: the output cannot depend on where blocks begin.
    const std::vector<float> rendered =
        EngineRender(WavetableCycles(dir, strip, c.rate), c.rate, c.position, expected, 1 << 20);
    const std::vector<std::int16_t> written =
        PlayAndCompare(dir, strip, song, c.options, rendered, c.rate);
    ASSERT_EQ(written.size(), rendered.size());
    EXPECT_GT(*std::max_element(rendered.begin(), rendered.end()), 1000.0f);
    // The held note is released at the song's end and has faded before the file ends.
    const std::size_t faded =
        2 * (expected.endFrame +
             static_cast<std::size_t>(std::ceil(instrument::kReleaseSeconds * c.rate)) + 2);
    EXPECT_TRUE(std::all_of(written.begin() + static_cast<std::ptrdiff_t>(faded), written.end(),
                            [](std::int16_t v) { return v == 0; }));
    // And note 67 sounds until then.
    const auto lastHundredth = static_cast<std::ptrdiff_t>(2 * (expected.endFrame - c.rate / 100));
    EXPECT_TRUE(std::any_of(written.begin() + lastHundredth,
                            written.begin() + static_cast<std::ptrdiff_t>(2 * expected.endFrame),
                            [](std::int16_t v) { return v != 0; }));
  }
}

TEST(PlayCommand, PlaysASongOfMoreEventsThanTheEnginesQueueHolds) {
  // 6000 events, a note on or off at every tick of 960 per quarter at 120 bpm: 25 frames apart
  // at 48000 Hz, and one chord of four notes on one frame.
  constexpr std::uint32_t kPairs = 3000;
  midi_files::Bytes events = {0x00, 0x90, 40, 80, 0x00, 44, 80, 0x00, 47, 80, 0x00, 52, 80};
  Expected expected{{{0, 0x90, 40, 80}, {0, 0x90, 44, 80}, {0, 0x90, 47, 80}, {0, 0x90, 52, 80}},
                    0};
  for (std::uint32_t k = 1; k <= 2 * kPairs; ++k) {
    const auto note = static_cast<std::uint8_t>(36 + (k + 1) / 2 % 48);
    const auto velocity = static_cast<std::uint8_t>(k % 2 ? 100 : 0);
    events.insert(events.end(), {0x01, note, velocity});
    expected.events.push_back(
        {25 * k, static_cast<std::uint8_t>(k % 2 ? 0x90 : 0x80), note, velocity});
  }
  expected.endFrame = 25 * 2 * kPairs;
  TempDir dir;
  const std::string strip = MakeStrip(dir);
  const std::string song = dir.Write("song.mid", Cat({Header(0, 1, 960), Track(events)}));
  const std::vector<float> rendered =
      EngineRender(WavetableCycles(dir, strip, 48000), 48000, 1.0, expected, 100);
  PlayAndCompare(dir, strip, song, {}, rendered, 48000);
}

TEST(PlayCommand, AFileItCannotPlayExitsOneWithOneLineAndLeavesNoOutput) {
  TempDir dir;
  const std::string strip = MakeStrip(dir);
  const std::vector<std::string> before = {"in.wav", "strip.png"};
  ASSERT_EQ(dir.Entries(), before);
  const std::string cut = "cut.mid", format2 = "format2.mid", status = "status.mid",
                    endless = "endless.mid";
  const struct {
    std::string song;
    std::string pictures;
    std::string reason;
  } cases[] = {
      {dir.File("none.mid"), strip, "cannot open " + dir.File("none.mid") + ": No such file"},
      {dir.File("in.wav"), strip, dir.File("in.wav") + ": not a MIDI file"},
      {dir.Write(cut, midi_files::Bytes(kSong.begin(), kSong.end() - 5)), strip,
       dir.File(cut) + ": truncated: "},
      {dir.Write(format2, Cat({Header(2, 1, 96), Track({})})), strip, "format 2"},
      {dir.Write(status, Cat({Header(0, 1, 96), Track({0x00, 0xF9})})), strip,
       "undefined status byte 0xF9"},
      // 2^28 quarter notes of 16.7 s: frames a 64-bit count holds, but no WAV header.
      {dir.Write(endless, Cat({Header(0, 1, 1), Track(Tempo(0, 0xFFFFFF), 0x0FFFFFFF)})), strip,
       dir.File(endless) + ": lasts longer than a 16-bit stereo WAV file holds at 48000 Hz"},
      {dir.Write("song.mid", kSong), dir.File("in.wav"), "not a PNG image"},
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_EQ(Convert({"--play", c.song, "--with", c.pictures, "-o", dir.File("out.wav")}, &err), 1)
        << c.reason;
    EXPECT_EQ(err.rfind("sonoquill: ", 0), 0u) << err;
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line: " << err;
  }
  const std::vector<std::string> after = {cut,        endless, format2,    "in.wav",
                                          "song.mid", status,  "strip.png"};
  EXPECT_EQ(dir.Entries(), after);
}

TEST(PlayCommand, ItsCommandLineNeedsASongAStripAndAnOutputAndTakesARateAndAPosition) {
  using Action = cli::CommandLine::Action;
  const std::vector<std::string> play = {"--play", "s.mid", "--with", "p.png", "-o", "o.wav"};
  const auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> arguments = play;
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
  };
  const struct {
    std::vector<std::string> arguments;
    std::string problem;
  } refused[] = {
      {{"--play", "s.mid", "-o", "o.wav"}, "--play needs --with PICTURES.png"},
      {{"--play", "s.mid", "--with", "p.png"}, "--play needs -o OUTPUT"},
      {{"--play", "--with", "p.png", "-o", "o.wav"}, "--play needs an input file"},
      {with({"t.mid"}), "too many input files for --play"},
      {{"--play", "s.mid", "-o", "o.wav", "--with"}, "--with needs a picture strip"},
      {with({"--rate", "96000"}), "--rate needs a rate from 100 to 48000 Hz"},
      {with({"--rate", "fast"}), "--rate needs a rate from 100 to 48000 Hz"},
      {with({"--position", "0.5"}), "--position needs a position from 1.0 to 10.0"},
      {with({"--position", "10.01"}), "--position needs a position from 1.0 to 10.0"},
      {with({"--position", "3,5"}), "--position needs a position from 1.0 to 10.0"},
      {with({"--position", "nan"}), "--position needs a position from 1.0 to 10.0"},
      {with({"--position"}), "--position needs a position from 1.0 to 10.0"},
      {with({"--interval", "10"}), "--interval does not go with --play"},
      {with({"--draw"}),
       "one of --draw, --render, --wavetable, --play and --from-wavetable at a time"},
      {{"--wavetable", "p.png", "-o", "o.wav", "--with", "q.png"},
       "--with does not go with --wavetable"},
      {{"--render", "p.png", "-o", "o.wav", "--position", "2"},
       "--position does not go with --render"},
      {{"s.wav", "--with", "p.png"},
       "--with goes with --draw, --render, --wavetable, --play or --from-wavetable"},
  };
  for (const auto& c : refused) {
    const cli::CommandLine line = cli::ParseCommandLine(c.arguments);
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    EXPECT_EQ(line.action, Action::UsageError);
    EXPECT_EQ(line.problem, c.problem);
  }

  const struct {
    std::vector<std::string> arguments;
    int rate;
    double position;
  } taken[] = {
      {play, 48000, 1.0},
      {with({"--rate", "44100", "--position", "3.5"}), 44100, 3.5},
      {with({"--position", "10"}), 48000, 10.0},
      {with({"--position", "1.0", "--rate", "100"}), 100, 1.0},
  };
  for (const auto& c : taken) {
    const cli::CommandLine line = cli::ParseCommandLine(c.arguments);
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    ASSERT_EQ(line.action, Action::Play) << line.problem;
    EXPECT_EQ(line.inputs, std::vector<std::string>{"s.mid"});
    EXPECT_EQ(line.pictures, "p.png");
    EXPECT_EQ(line.output, "o.wav");
    EXPECT_EQ(line.rate, c.rate);
    EXPECT_EQ(line.position, c.position);
  }
  EXPECT_NE(cli::UsageText().find("--play SONG.mid --with PICTURES.png -o OUT.wav"),
            std::string::npos);
}

}  // namespace
