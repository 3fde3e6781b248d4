// The chunk walk and the format checks of reading a WAV file, on files in memory and on disk.
#include "wavefile/wave_loader.h"

#include <gtest/gtest.h>

#include "support/memory_byte_source.h"
#include "support/wav_files.h"
#include "wavefile/riff_reader.h"

namespace {

using wavefile::Fault;

wavefile::Result<wavefile::LoadedWave> Load(const Bytes& bytes) {
  MemoryByteSource source(bytes.data(), bytes.size());
  return wavefile::LoadWave(source);
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(RiffReader, FindsChunksByTheSearchRules) {
  // A chunk before the RIFF chunk is skipped by its padded size; inside, an odd-sized chunk and
  // its pad byte are skipped on the way to "data".
  const Bytes junk = {'J', 'U', 'N', 'K', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  const Bytes riff = RiffBytes({{"odd ", {1, 2, 3}, {}}, {"data", {9, 8}, {}}}, "XYZW");
  const Bytes file = Concat(junk, riff);
  MemoryByteSource source(file.data(), file.size());
  wavefile::RiffReader reader(source);

  const auto outer = reader.FindRiff();
  ASSERT_TRUE(outer);
  EXPECT_EQ(outer.value().dataOffset, 20u);
  EXPECT_EQ(outer.value().fccType, wavefile::MakeFourCC("XYZW"));
  EXPECT_EQ(reader.Position(), 24u) << "after the form type";

  const auto odd = reader.FindChunk(wavefile::MakeFourCC("odd"), outer.value());
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd.value().cksize, 3u);
  EXPECT_EQ(reader.Position(), 32u);
  reader.Ascend(odd.value());
  EXPECT_EQ(reader.Position(), 36u) << "the pad byte is skipped";

  const auto again = reader.FindChunk(wavefile::MakeFourCC("odd"), outer.value());
  ASSERT_FALSE(again) << "the search starts at the current position";
  EXPECT_EQ(again.error().fault, Fault::ChunkNotFound);
  EXPECT_EQ(again.error().chunkResult, wavefile::kRiffChunkNotFound);

  reader.Ascend(odd.value());
  ASSERT_TRUE(reader.FindChunk(wavefile::MakeFourCC("data"), outer.value()));
  std::uint8_t got[2] = {};
  EXPECT_EQ(reader.Read(got, 2).value(), 2u);
  EXPECT_EQ(got[0], 9);
}

TEST(RiffReader, AChunkOutsideItsParentIsNotFound) {
  // The RIFF chunk claims only its form type; "data" follows it in the file.
  const Bytes file = RiffBytes({FmtChunk(1, 1, 8000, 16), DataChunk({1})}, "WAVE", 4);
  MemoryByteSource source(file.data(), file.size());
  wavefile::RiffReader reader(source);
  const auto outer = reader.FindRiff();
  ASSERT_TRUE(outer);
  EXPECT_FALSE(reader.FindChunk(wavefile::MakeFourCC("fmt"), outer.value()));
}

TEST(WaveLoader, AcceptsWhatTheFormatChecksLetThrough) {
  const std::vector<std::int16_t> s = PatternSamples(20);
  RiffChunkSpec extensibleFmt = FmtChunk(0xFFFE, 2, 44100, 16);
  extensibleFmt.data.resize(40, 0x5A);  // cbSize and the extension: ignored
  const Bytes list = {'I', 'N', 'F', 'O', 'I', 'S', 'F', 'T', 3, 0, 0, 0, 's', 'q', 0, 0};
  const struct {
    const char* what;
    Bytes file;
    std::uint16_t channels;
    std::uint32_t rate;
  } cases[] = {
      {"mono 48000 Hz", Wave16(1, 48000, s), 1, 48000},
      {"stereo 8000 Hz", Wave16(2, 8000, s), 2, 8000},
      {"any format tag", RiffBytes({FmtChunk(0x1234, 1, 22050, 16), DataChunk(s)}), 1, 22050},
      {"another form type", RiffBytes({FmtChunk(1, 2, 44100, 16), DataChunk(s)}, "AVI "), 2, 44100},
      {"extensible fmt of 40 bytes", RiffBytes({extensibleFmt, DataChunk(s)}), 2, 44100},
      {"LIST and an odd chunk before data",
       RiffBytes({FmtChunk(1, 2, 32000, 16), {"LIST", list, {}}, {"odd!", {7}, {}}, DataChunk(s)}),
       2, 32000},
      {"odd-sized fmt of 17 bytes",
       RiffBytes({{"fmt ",
                   [] {
                     Bytes d = FmtChunk(1, 1, 11025, 16).data;
                     d.push_back(0);
                     return d;
                   }(),
                   {}},
                  DataChunk(s)}),
       1, 11025},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = Load(c.file);
    ASSERT_TRUE(r) << r.error().Text();
    EXPECT_EQ(r.value().format.nChannels, c.channels);
    EXPECT_EQ(r.value().format.nSamplesPerSec, c.rate);
    EXPECT_EQ(r.value().dataBytes, 40u);
    EXPECT_EQ(r.value().data, s);
  }
}

TEST(WaveLoader, LoadsOnlyTheDataBytesTheFileHolds) {
  const std::vector<std::int16_t> s = PatternSamples(50);
  const struct {
    const char* what;
    std::uint32_t declared;
  } cases[] = {
      {"a few bytes more", 120}, {"near 4 GiB", 0xFFFFFFFEu}, {"odd size", 99}, {"empty", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes file = RiffBytes({FmtChunk(1, 1, 8000, 16), {"data", SamplesLE(s), c.declared}},
                                 "WAVE", 0xFFFFFFFFu);
    const auto r = Load(file);
    ASSERT_TRUE(r);
    const std::uint32_t expected = std::min<std::uint32_t>(c.declared, 100);
    EXPECT_EQ(r.value().dataBytes, expected);
    ASSERT_EQ(r.value().data.size(), (expected + 1) / 2);
    for (std::size_t i = 0; i < expected / 2; ++i) EXPECT_EQ(r.value().data[i], s[i]);
  }
}

TEST(WaveLoader, FormatFieldsTheChunkDoesNotHoldWholeAreZero) {
  Bytes fmt = FmtChunk(1, 2, 44100, 16).data;
  fmt.resize(15);  // half of the bits field: read as 0, so refused
  const auto r = Load(RiffBytes({{"fmt ", fmt, {}}, DataChunk({1, 2})}));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().fault, Fault::NotSixteenBit);
  // Seventeen bytes hold half of the extra-size field: it stays 0, the fields before it count.
  fmt = FmtChunk(1, 2, 44100, 16).data;
  fmt.push_back(0xFF);
  const auto partial = Load(RiffBytes({{"fmt ", fmt, {}}, DataChunk({1, 2})}));
  ASSERT_TRUE(partial);
  EXPECT_EQ(partial.value().format.cbSize, 0u);
  EXPECT_EQ(partial.value().format.nBlockAlign, 4u);
  EXPECT_EQ(partial.value().format.nSamplesPerSec, 44100u);
}

TEST(WaveLoader, OpensOnlyRegularFilesByTheirUtf8Names) {
  TempDir dir;
  const std::vector<std::int16_t> s = PatternSamples(8);
  const auto ok = wavefile::LoadWaveFile(dir.Write("波形テスト.wav", Wave16(1, 8000, s)));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok.value().data, s);
  const struct {
    std::string path;
    std::string reason;
  } refused[] = {
      {dir.File("missing.wav"),
       "cannot open " + dir.File("missing.wav") + ": No such file or directory"},
      {dir.path().string(), "not a regular file: " + dir.path().string()},
      {"/dev/zero", "not a regular file: /dev/zero"},
  };
  for (const auto& [path, reason] : refused) {
    const auto r = wavefile::LoadWaveFile(path);
    ASSERT_FALSE(r) << path;
    EXPECT_EQ(r.error().fault, Fault::CannotOpen);
    EXPECT_EQ(r.error().Text(), reason);
  }
}

}  // namespace
