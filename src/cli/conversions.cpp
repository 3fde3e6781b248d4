/*
 * Runs the five conversions that need no window. RunConversion first refuses an output that is the
 * same file as any input, then hands the parsed line to one conversion. Each conversion either
 * rebuilds the window's ten pictures from a PNG strip, or draws fresh ones. It then writes a
 * strip, a WAV file or a wavetable. Every failure ends as one "sonoquill: ..." line on `err` and
 * the exit code 1. Play renders a MIDI song through the instrument engine block by block, feeding
 * its bounded event queue as it goes.
 */
#include "cli/conversions.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "commands/segment_files.h"
#include "instrument/band_limited_tables.h"
#include "instrument/engine.h"
#include "midifile/midi_reader.h"
#include "picturefile/picture_strip.h"
#include "render/blank_segment.h"
#include "render/ink_import.h"
#include "render/segment_render.h"
#include "state/app_state.h"
#include "synth/synthesis.h"
#include "synth/wavetable.h"
#include "wavefile/wave_loader.h"
#include "wavefile/wave_writer.h"
#include "wavefile/wavetable_writer.h"
#include "wavetablefile/cycle_picture.h"
#include "wavetablefile/wavetable_reader.h"

namespace cli {

namespace {

using commands::kSegmentGeometry;
using commands::kSegmentStrip;

// A failure's one line.
int Fail(std::ostream& err, const std::string& reason) {
  // The 1 returned here is the exit code of every failed conversion.
  err << "sonoquill: " << reason << "\n";
  return 1;
}

// The ten pictures of a strip as the window would hold them after importing it.
std::vector<gdi::Picture> PicturesOfStrip(const gdi::RgbaImage& strip, int sampleRate) {
  // Picture k is rebuilt from the strip starting at row k * kCanvasHeight, so the pictures follow
  // one another down the strip in order.
  std::vector<gdi::Picture> pictures;
  for (int k = 0; k < kSegmentCount; ++k) {
    gdi::Picture& picture = pictures.emplace_back(kCanvasWidth, kCanvasHeight);
    gdi::Canvas canvas(picture);
    render::RebuildFromImage(canvas, strip, k * kCanvasHeight, kCanvasLeftMargin, kCanvasTopMargin,
                             sampleRate);
  }
  return pictures;
}

// A strip file, refused unless it is a whole strip.
wavefile::Result<gdi::RgbaImage> ReadStrip(const std::string& path) {
  // A read error passes through unchanged. A PNG that reads fine but has the size of a single
  // picture is refused with WrongSize.
  wavefile::Result<gdi::RgbaImage> image = picturefile::ReadPictureImage(path, kSegmentStrip);
  if (image && !kSegmentStrip.IsStrip(image.value().width, image.value().height)) {
    return wavefile::FileError{wavefile::Fault::WrongSize,
                               "one picture, not a strip of ten (510 x 2400 pixels):", path, 0, 0};
  }
  return image;
}

// The pointers point into `pictures`, so they stay valid only while that vector lives and is not
// resized.
std::vector<const gdi::Picture*> Pointers(const std::vector<gdi::Picture>& pictures) {
  std::vector<const gdi::Picture*> out;
  for (const gdi::Picture& p : pictures) out.push_back(&p);
  return out;
}

int Draw(const CommandLine& line, std::ostream& err) {
  const std::string& in = line.inputs.front();
  wavefile::Result<wavefile::LoadedWave> loaded = wavefile::LoadWaveFile(in);
  if (!loaded) return Fail(err, loaded.error().Text());
  const wavefile::LoadedWave& wave = loaded.value();
  const int channels = wave.format.nChannels;
  const auto rate = static_cast<int>(wave.format.nSamplesPerSec);
  if (line.right && channels != 2) return Fail(err, "--right needs a stereo file: " + in);

  // The seconds the window's track bar offers for this file.
  std::uint32_t bytesPerSecond = wave.format.nAvgBytesPerSec;
  // When the header's average rate is zero, the rate is worked out as 16-bit samples: 44100 Hz
  // stereo gives 44100 * 2 * 2 = 176400 bytes a second.
  if (bytesPerSecond == 0) bytesPerSecond = wave.format.nSamplesPerSec * 2u * wave.format.nChannels;
  // The whole seconds in the data, truncated. For example, 441000 bytes at 176400 a second is 2.5,
  // giving 2, so seconds 0 to 2 are offered and second 2 is a partial one.
  const auto lastSecond =
      static_cast<std::int64_t>(std::trunc(static_cast<double>(wave.dataBytes) / bytesPerSecond));
  if (line.second > lastSecond) {
    return Fail(err, in + " has seconds 0 to " + std::to_string(lastSecond));
  }

  // The second into a block as "決定" copies it, then into ten pictures as it draws them.
  std::vector<std::int16_t> block(kBlockCapacity, 0);
  // `perSecond` counts interleaved values, so stereo 44100 Hz is 88200 a second. The copy takes no
  // more than kBlockCapacity values, and the rest of the block stays zero.
  const std::int64_t perSecond = std::int64_t{channels} * rate;
  const std::int64_t count = std::min<std::int64_t>(
      audio::SecondValueCount(perSecond, line.second, wave.dataBytes / 2), kBlockCapacity);
  for (std::int64_t i = 0; i < count; ++i) {
    block[static_cast<std::size_t>(i)] =
        wave.data[static_cast<std::size_t>(perSecond * line.second + i)];
  }
  // A mono file always uses the mono layout; --right on a mono file was already refused above.
  const audio::ChannelLayout channel = channels == 1 ? audio::kMonoChannel
                                       : line.right  ? audio::kRightChannel
                                                     : audio::kLeftChannel;
  std::vector<gdi::Picture> pictures;
  const render::SampleRows rows(kCanvasHeight / 2);
  for (int k = 0; k < kSegmentCount; ++k) {
    gdi::Picture& picture = pictures.emplace_back(kCanvasWidth, kCanvasHeight);
    gdi::Canvas canvas(picture);
    // Each picture is drawn blank first, and then segment k of the block is drawn over it.
    render::DrawBlankSegment(canvas, kCanvasLeftMargin, kCanvasTopMargin, rate);
    render::RenderSegment(canvas, block, channel, k, rate, kCanvasLeftMargin, rows);
  }
  const wavefile::Result<void> written =
      picturefile::WriteStrip(line.output, Pointers(pictures), kSegmentStrip);
  if (!written) return Fail(err, written.error().Text());
  return 0;
}

int Render(const CommandLine& line, std::ostream& err) {
  const int channels = static_cast<int>(line.inputs.size());
  // A 10 ms interval gives 1; every other interval gives 10. Only the 10 ms case then goes through
  // ReplicateFirstTenth below.
  const int perColumn = line.intervalMs == 10 ? 1 : 10;
  std::vector<std::int16_t> block(kBlockCapacity, 0);
  // Both channels fill the same block: with one input it is mono, with two the first input is the
  // left channel and the second the right.
  for (int c = 0; c < channels; ++c) {
    wavefile::Result<gdi::RgbaImage> strip = ReadStrip(line.inputs[static_cast<std::size_t>(c)]);
    if (!strip) return Fail(err, strip.error().Text());
    const std::vector<gdi::Picture> pictures = PicturesOfStrip(strip.value(), line.rate);
    const audio::ChannelLayout layout = channels == 1 ? audio::kMonoChannel
                                        : c == 0      ? audio::kLeftChannel
                                                      : audio::kRightChannel;
    synth::SynthesizeChannel(Pointers(pictures), kSegmentGeometry, line.rate, perColumn, layout,
                             block, {});
  }
  if (perColumn == 1) synth::ReplicateFirstTenth(block, line.rate, channels, {});

  wavefile::WaveWriter writer;
  // The last field is the frame count, here one second: `line.rate` frames.
  const wavefile::WaveParams params{line.rate, 16, channels, line.rate};
  if (channels == 1) {
    writer.WriteWaveHeaderMono(params, line.output);
  } else {
    writer.WriteWaveHeaderStereo(params, line.output);
  }
  // Exactly one second of interleaved values is written: `channels * rate`, so 88200 values for
  // stereo at 44100 Hz.
  writer.WriteWaveSamples(std::span(block).first(static_cast<std::size_t>(channels * line.rate)));
  // Only the close's result is checked; any write failure before it can show only here.
  const wavefile::Result<void> written = writer.CloseWaveFile();
  if (!written) return Fail(err, written.error().Text());
  return 0;
}

// The ten cycles of a strip, stretched to wavetable frames, at `sampleRate`.
std::vector<synth::WavetableFrame> CyclesOfStrip(const gdi::RgbaImage& strip, int sampleRate) {
  std::vector<synth::WavetableFrame> frames;
  for (const gdi::Picture& picture : PicturesOfStrip(strip, sampleRate)) {
    frames.push_back(commands::PictureFrame(picture, sampleRate));
  }
  return frames;
}

int Wavetable(const CommandLine& line, std::ostream& err) {
  wavefile::Result<gdi::RgbaImage> strip = ReadStrip(line.inputs.front());
  if (!strip) return Fail(err, strip.error().Text());
  std::vector<std::int16_t> samples;
  // The frames are joined in picture order, so frame k of the file comes from picture k.
  for (const synth::WavetableFrame& frame : CyclesOfStrip(strip.value(), line.rate)) {
    samples.insert(samples.end(), frame.begin(), frame.end());
  }
  const wavefile::Result<void> written =
      wavefile::WriteWavetableFile(line.output, samples, synth::kWavetableFrameSize);
  if (!written) return Fail(err, written.error().Text());
  return 0;
}

// The instrument plays on this long after the song's end, so that the notes it releases there
// fade out instead of stopping on a step.
constexpr double kTailSeconds = 0.1;
// The most frames rendered in one Render call, and the size of the scratch buffers below.
constexpr std::uint32_t kPlayBlockFrames = 4096;
// The most frames of 16-bit stereo a WAV header counts.
constexpr std::uint64_t kMaxWaveStereoFrames = (0xFFFFFFFFull - 36) / 4;
// The MIDI controller number for All Notes Off.
constexpr std::uint8_t kAllNotesOff = 123;

// Rounds half away from zero, then clamps to the 16-bit range: 40000.4 gives 32767, and -0.5 gives
// -1.
std::int16_t SampleOf(float value) {
  return static_cast<std::int16_t>(std::clamp(std::lround(value), -32768L, 32767L));
}

int Play(const CommandLine& line, std::ostream& err) {
  const std::string& songPath = line.inputs.front();
  const midifile::Result<midifile::Song> song =
      midifile::ReadSongFile(songPath, static_cast<std::uint32_t>(line.rate));
  if (!song) return Fail(err, song.error().Text());
  // The tail in frames: 0.1 * 48000 = 4800.
  const auto tail = static_cast<std::uint64_t>(std::lround(kTailSeconds * line.rate));
  const std::uint64_t endFrame = song.value().endFrame;
  // The test is written as `max - tail` so that `endFrame + tail` cannot wrap before it is
  // compared.
  if (endFrame > kMaxWaveStereoFrames - tail) {
    return Fail(err, songPath + ": lasts longer than a 16-bit stereo WAV file holds at " +
                         std::to_string(line.rate) + " Hz");
  }
  const std::uint64_t frames = endFrame + tail;
  wavefile::Result<gdi::RgbaImage> strip = ReadStrip(line.pictures);
  if (!strip) return Fail(err, strip.error().Text());

  const auto engine = std::make_unique<instrument::Engine>();
  // The wavetables are built from the strip's ten cycles at the output rate, so the instrument
  // plays at that rate.
  engine->Tables().Offer(
      instrument::TableBuilder().Build(CyclesOfStrip(strip.value(), line.rate), line.rate));
  engine->SetPosition(line.position);

  // The song, and at its end every channel's notes released (a file may leave some held).
  std::vector<instrument::NoteEvent> events;
  // The 16 extra places are for the per-channel All Notes Off events added below.
  events.reserve(song.value().events.size() + 16);
  for (const midifile::TimedEvent& e : song.value().events) {
    events.push_back({e.frame, e.status, e.data1, e.data2});
  }
  for (std::uint8_t channel = 0; channel < 16; ++channel) {
    // A control-change status on each of the 16 channels, at the song's end frame, so notes still
    // held begin their release there and fade during the tail.
    events.push_back({endFrame, static_cast<std::uint8_t>(0xB0 | channel), kAllNotesOff, 0});
  }

  wavefile::WaveWriter writer;
  // The frame count goes into the header before rendering, since `frames` is already known.
  writer.WriteWaveHeaderStereo({line.rate, 16, 2, static_cast<std::int32_t>(frames)}, line.output);
  instrument::EventQueue& queue = engine->Queue(instrument::Engine::kUserInterface);
  std::vector<float> rendered(2 * std::size_t{kPlayBlockFrames});
  std::vector<std::int16_t> samples(rendered.size());
  std::size_t pushed = 0;
  std::size_t applied = 0;  // a block applies every event before its end
  for (std::uint64_t now = 0; now < frames;) {
    // The queue holds a bounded number of events: keep it full, and render no further than the
    // first event not in it yet. Only when it is full of events of this very frame does a block
    // of one frame go on, and the rest of them follow one frame late.
    while (applied < pushed && events[applied].frame < now) ++applied;
    while (pushed < events.size() && pushed - applied < instrument::EventQueue::kCapacity) {
      queue.Push(events[pushed++]);
    }
    std::uint64_t end = std::min<std::uint64_t>(now + kPlayBlockFrames, frames);
    // The block stops at the first event not yet queued, but always renders at least one frame.
    // With `now` = 1000, a next event at 3000 gives end 3000, and a next event at 1000 gives end
    // 1001.
    if (pushed < events.size()) end = std::min(end, std::max(events[pushed].frame, now + 1));
    const auto count = static_cast<std::uint32_t>(end - now);
    engine->Render(rendered.data(), count);
    // The rendered buffer is interleaved stereo, so `count` frames are `2 * count` values.
    std::transform(rendered.begin(), rendered.begin() + 2 * count, samples.begin(), SampleOf);
    writer.WriteWaveSamples(std::span(samples).first(2 * std::size_t{count}));
    now = end;
  }
  const wavefile::Result<void> written = writer.CloseWaveFile();
  if (!written) return Fail(err, written.error().Text());
  return 0;
}

// The strip that importing a wavetable makes of ten blank pictures, the first one selected.
int FromWavetable(const CommandLine& line, std::ostream& err) {
  const std::string& in = line.inputs.front();
  const wavefile::Result<wavetablefile::Wavetable> read =
      wavetablefile::ReadWavetableFile(in, line.frame);
  if (!read) return Fail(err, read.error().Text());
  const wavetablefile::Wavetable& table = read.value();
  // A file that reads but holds no usable table is refused with its own reason, which is separate
  // from the read errors above.
  if (!table.ok()) return Fail(err, in + ": " + wavetablefile::RefusalText(table));

  std::vector<gdi::Picture> pictures;
  for (int k = 0; k < kSegmentCount; ++k) {
    gdi::Picture& picture = pictures.emplace_back(kCanvasWidth, kCanvasHeight);
    gdi::Canvas canvas(picture);
    // All ten pictures start blank at the output rate, so columns of the same width as --render
    // reads them.
    render::DrawBlankSegment(canvas, kCanvasLeftMargin, kCanvasTopMargin, line.rate);
  }
  std::vector<gdi::Picture*> targets;
  for (gdi::Picture& picture : pictures) targets.push_back(&picture);
  // Index 0 is the picture treated as selected, so a single cycle lands in picture 1.
  wavetablefile::DrawTable(table, targets, 0, kSegmentGeometry, line.rate);
  const wavefile::Result<void> written =
      picturefile::WriteStrip(line.output, Pointers(pictures), kSegmentStrip);
  if (!written) return Fail(err, written.error().Text());
  return 0;
}

// Whether two names lead to the same file, links followed: the output would replace the input
// before, or while, it is read.
bool SameFile(const std::string& a, const std::string& b) {
  // `stat` follows links and identifies a file by device and inode. If either name cannot be read,
  // as with an output that does not exist yet, the two count as different.
  struct stat sa {};
  struct stat sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace

int RunConversion(const CommandLine& line, std::ostream& err) {
  std::vector<std::string> inputs = line.inputs;
  // --play's strip is checked as an input too, so it cannot be overwritten by the output.
  if (!line.pictures.empty()) inputs.push_back(line.pictures);  // --play's strip
  for (const std::string& in : inputs) {
    if (SameFile(in, line.output)) {
      return Fail(err, "the output " + line.output + " is the input " + in +
                           "; choose another output file");
    }
  }
  switch (line.action) {
    case CommandLine::Action::Draw:
      return Draw(line, err);
    case CommandLine::Action::Render:
      return Render(line, err);
    case CommandLine::Action::Wavetable:
      return Wavetable(line, err);
    case CommandLine::Action::Play:
      return Play(line, err);
    case CommandLine::Action::FromWavetable:
      return FromWavetable(line, err);
    // Reached only for actions that are not conversions; it still gives the failure exit code 1.
    default:
      return Fail(err, "not a conversion");
  }
}

}  // namespace cli
