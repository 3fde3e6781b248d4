// The WAV writer: header fields, the sample conversion, the bulk path's bytes, and the file that
// only appears when complete.
#include "wavefile/wave_writer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/wav_files.h"

namespace {

using wavefile::WaveParams;

struct HeaderCase {
  int channels;
  std::int32_t frames;
  std::uint32_t riffSize, byteRate, dataSize;
  std::uint16_t blockAlign;
};

// Each case gives the header values expected at 44100 Hz and 16 bits, where dataSize is frames ×
// channels × 2, riffSize is 36 + dataSize, blockAlign is 2 per channel and byteRate is 44100 ×
// blockAlign; for one channel and 132300 frames that is 264600 data bytes and a RIFF size of
// 264636. The zero-frame cases check a header with an empty data chunk.
TEST(WaveWriter, HeaderFieldsFollowTheFrameCountAndTheWriterChosen) {
  const HeaderCase cases[] = {
      {1, 132300, 264636, 88200, 264600, 2},
      {2, 132300, 529236, 176400, 529200, 4},
      {1, 0, 36, 88200, 0, 2},
      {2, 0, 36, 176400, 0, 4},
  };
  TempDir dir;
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.frames << " frames");
    // The fourth value, the frame count, is what the header's sizes follow; the same path is used
    // by every case, so each close replaces the file the case before left.
    const WaveParams params{44100, 16, 0, c.frames};
    const std::string path = dir.File("h.wav");
    wavefile::WaveWriter writer;
    if (c.channels == 2) {
      writer.WriteWaveHeaderStereo(params, path);
    } else {
      writer.WriteWaveHeaderMono(params, path);
    }
    // Exactly the number of samples the header promises is written, since a shorter file is
    // refused when it closes.
    for (std::int32_t i = 0; i < c.frames * c.channels; ++i) writer.WriteWaveSample(0.0);
    ASSERT_TRUE(writer.CloseWaveFile());
    const Bytes f = ReadBytes(path);
    // The file is the fixed 44-byte header followed directly by the data, with nothing after it.
    ASSERT_EQ(f.size(), 44u + c.dataSize);
    EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "RIFF");
    EXPECT_EQ(ReadLE32(f, 4), c.riffSize);
    EXPECT_EQ(std::string(f.begin() + 8, f.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(ReadLE32(f, 16), 16u);
    EXPECT_EQ(ReadLE16(f, 20), 1u);
    EXPECT_EQ(ReadLE16(f, 22), c.channels);
    EXPECT_EQ(ReadLE32(f, 24), 44100u);
    EXPECT_EQ(ReadLE32(f, 28), c.byteRate);
    EXPECT_EQ(ReadLE16(f, 32), c.blockAlign);
    EXPECT_EQ(ReadLE16(f, 34), 16u);
    EXPECT_EQ(std::string(f.begin() + 36, f.begin() + 40), "data");
    EXPECT_EQ(ReadLE32(f, 40), c.dataSize);
  }
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"h.wav"}) << "no temporary file is left";
}

// The cases pin the rounding: 0.5 gives 16384, 1/65536 (half a step) gives 1, and −1/65536 gives
// 0, so halves go up. Values outside −1..1 are clamped, and NaN gives −32768.
TEST(WaveWriter, ConversionClampsAndRoundsAtTheEdges) {
  const struct {
    double x;
    std::int16_t v;
  } cases[] = {
      {1.0, 32767},       {-1.0, -32768},      {0.0, 0},
      {1.5, 32767},       {-2.0, -32768},      {0.5, 16384},
      {1e300, 32767},     {-1e300, -32768},    {-0.5, -16384},
      {1.0 / 65536.0, 1}, {-1.0 / 65536.0, 0}, {std::nan(""), -32768},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wavefile::WaveSampleFromDouble(c.x), c.v) << "x = " << c.x;
  }
}

// Each 16-bit value v, given as v / 32768, must come back as v. The same writer is then reused for
// a second file written in one bulk call, and both files must match byte for byte.
TEST(WaveWriter, EveryValueSurvivesAndTheBulkPathWritesTheSameBytes) {
  std::vector<std::int16_t> all;
  for (int v = -32768; v <= 32767; ++v) {
    all.push_back(static_cast<std::int16_t>(v));
    ASSERT_EQ(wavefile::WaveSampleFromDouble(v / 32768.0), v);
  }
  TempDir dir;
  const WaveParams params{44100, 16, 0, 65536};
  wavefile::WaveWriter writer;
  writer.WriteWaveHeaderMono(params, dir.File("one.wav"));
  for (std::int16_t v : all) writer.WriteWaveSample(v / 32768.0);
  ASSERT_TRUE(writer.CloseWaveFile());
  writer.WriteWaveHeaderMono(params, dir.File("bulk.wav"));
  writer.WriteWaveSamples(all);
  ASSERT_TRUE(writer.CloseWaveFile());

  const Bytes one = ReadBytes(dir.File("one.wav"));
  EXPECT_EQ(one, ReadBytes(dir.File("bulk.wav")));
  EXPECT_EQ(DataSamples(one), all);
  // The samples are stored little-endian.
  EXPECT_EQ(one[44], 0x00);  // -32768 is 00 80
  EXPECT_EQ(one[45], 0x80);
  EXPECT_EQ(one[one.size() - 2], 0xFF);  // 32767 is FF 7F
  EXPECT_EQ(one[one.size() - 1], 0x7F);
}

// The header promises 10 stereo frames, which is 40 data bytes and 84 in all, but only 5 samples
// are written, which is 10 bytes and 54 in all. The close must fail, and the old file must keep
// its three bytes.
TEST(WaveWriter, AFileShorterThanItsHeaderSaysNeverAppears) {
  TempDir dir;
  const std::string path = dir.Write("kept.wav", Bytes{1, 2, 3});
  wavefile::WaveWriter writer;
  writer.WriteWaveHeaderStereo({44100, 16, 0, 10}, path);
  for (int i = 0; i < 5; ++i) writer.WriteWaveSample(0.25);
  const wavefile::Result<void> closed = writer.CloseWaveFile();
  ASSERT_FALSE(closed);
  EXPECT_EQ(closed.error().Text(), "the new file would hold 54 bytes, not 84: " + path);
  EXPECT_EQ(ReadBytes(path), (Bytes{1, 2, 3}));
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"kept.wav"});
  // Nothing is open any more: a sample written now is lost, and the close says so.
  writer.WriteWaveSample(0.0);
  EXPECT_FALSE(writer.CloseWaveFile());
}

}  // namespace
