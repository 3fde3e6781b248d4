#include "cli/conversions.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "commands/segment_files.h"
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

namespace cli {

namespace {

using commands::kSegmentGeometry;
using commands::kSegmentStrip;

// A failure's one line.
int Fail(std::ostream& err, const std::string& reason) {
  err << "sonoquill: " << reason << "\n";
  return 1;
}

// The ten pictures of a strip as the window would hold them after importing it.
std::vector<gdi::Picture> PicturesOfStrip(const gdi::RgbaImage& strip, int sampleRate) {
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
  wavefile::Result<gdi::RgbaImage> image = picturefile::ReadPictureImage(path, kSegmentStrip);
  if (image && !kSegmentStrip.IsStrip(image.value().width, image.value().height)) {
    return wavefile::FileError{wavefile::Fault::WrongSize,
                               "one picture, not a strip of ten (510 x 2400 pixels):", path, 0, 0};
  }
  return image;
}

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
  if (bytesPerSecond == 0) bytesPerSecond = wave.format.nSamplesPerSec * 2u * wave.format.nChannels;
  const auto lastSecond =
      static_cast<std::int64_t>(std::trunc(static_cast<double>(wave.dataBytes) / bytesPerSecond));
  if (line.second > lastSecond) {
    return Fail(err, in + " has seconds 0 to " + std::to_string(lastSecond));
  }

  // The second into a block as "決定" copies it, then into ten pictures as it draws them.
  std::vector<std::int16_t> block(kBlockCapacity, 0);
  const std::int64_t perSecond = std::int64_t{channels} * rate;
  const std::int64_t count = std::min<std::int64_t>(
      audio::SecondValueCount(perSecond, line.second, wave.dataBytes / 2), kBlockCapacity);
  for (std::int64_t i = 0; i < count; ++i) {
    block[static_cast<std::size_t>(i)] =
        wave.data[static_cast<std::size_t>(perSecond * line.second + i)];
  }
  const audio::ChannelLayout channel = channels == 1 ? audio::kMonoChannel
                                       : line.right  ? audio::kRightChannel
                                                     : audio::kLeftChannel;
  std::vector<gdi::Picture> pictures;
  const render::SampleRows rows(kCanvasHeight / 2);
  for (int k = 0; k < kSegmentCount; ++k) {
    gdi::Picture& picture = pictures.emplace_back(kCanvasWidth, kCanvasHeight);
    gdi::Canvas canvas(picture);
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
  const int perColumn = line.intervalMs == 10 ? 1 : 10;
  std::vector<std::int16_t> block(kBlockCapacity, 0);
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
  const wavefile::WaveParams params{line.rate, 16, channels, line.rate};
  if (channels == 1) {
    writer.WriteWaveHeaderMono(params, line.output);
  } else {
    writer.WriteWaveHeaderStereo(params, line.output);
  }
  writer.WriteWaveSamples(std::span(block).first(static_cast<std::size_t>(channels * line.rate)));
  const wavefile::Result<void> written = writer.CloseWaveFile();
  if (!written) return Fail(err, written.error().Text());
  return 0;
}

int Wavetable(const CommandLine& line, std::ostream& err) {
  wavefile::Result<gdi::RgbaImage> strip = ReadStrip(line.inputs.front());
  if (!strip) return Fail(err, strip.error().Text());
  std::vector<std::int16_t> samples;
  for (const gdi::Picture& picture : PicturesOfStrip(strip.value(), line.rate)) {
    const synth::WavetableFrame frame = commands::PictureFrame(picture, line.rate);
    samples.insert(samples.end(), frame.begin(), frame.end());
  }
  const wavefile::Result<void> written =
      wavefile::WriteWavetableFile(line.output, samples, synth::kWavetableFrameSize);
  if (!written) return Fail(err, written.error().Text());
  return 0;
}

}  // namespace

int RunConversion(const CommandLine& line, std::ostream& err) {
  switch (line.action) {
    case CommandLine::Action::Draw:
      return Draw(line, err);
    case CommandLine::Action::Render:
      return Render(line, err);
    case CommandLine::Action::Wavetable:
      return Wavetable(line, err);
    default:
      return Fail(err, "not a conversion");
  }
}

}  // namespace cli
