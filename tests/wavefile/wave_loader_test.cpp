// The chunk walk and the format checks of reading a WAV file, on files in memory and on disk.
#include "wavefile/wave_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "support/memory_byte_source.h"
#include "support/wav_files.h"
#include "wavefile/riff_reader.h"

namespace {

using wavefile::Fault;

wavefile::Result<wavefile::LoadedWave> Load(const Bytes& bytes) {
  MemoryByteSource source(bytes.data(), bytes.size());
  return wavefile::LoadWave(source);
}

// A file that ends early, or whose disk fails, while its data is read: reads that reach past
// `cut` give the bytes before it, or fail. Its size is still the whole file's.
class CutSource : public wavefile::ByteSource {
 public:
  CutSource(const Bytes& bytes, std::uint64_t cut, bool fails)
      : memory_(bytes.data(), bytes.size()), cut_(cut), fails_(fails) {}
  const std::string& Name() const override { return memory_.Name(); }
  std::uint64_t Size() const override { return memory_.Size(); }
  wavefile::Result<std::uint64_t> ReadAt(std::uint64_t offset, void* buffer,
                                         std::uint64_t count) override {
    if (offset + count <= cut_) return memory_.ReadAt(offset, buffer, count);
    if (fails_) return wavefile::FileError{Fault::ReadFailed, "cannot read", "cut", EIO, 0};
    return offset >= cut_ ? std::uint64_t{0} : memory_.ReadAt(offset, buffer, cut_ - offset);
  }

 private:
  MemoryByteSource memory_;
  std::uint64_t cut_;
  bool fails_;
};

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
    EXPECT_EQ(Plain(r.value().data), s);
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

TEST(WaveLoader, ReadsADataChunkOfSeveralPiecesWholeAndTellsProgress) {
  const std::vector<std::int16_t> s = PatternSamples(wavefile::kLoadPieceBytes + 3, 4);
  const Bytes file = Wave16(2, 48000, s);
  MemoryByteSource source(file.data(), file.size());
  std::vector<std::pair<std::uint64_t, std::uint64_t>> told;
  const auto r = wavefile::LoadWave(
      source, [&](std::uint64_t done, std::uint64_t total) { told.emplace_back(done, total); });
  ASSERT_TRUE(r);
  EXPECT_EQ(r.value().dataBytes, s.size() * 2);
  EXPECT_TRUE(Plain(r.value().data) == s);
  const std::uint64_t bytes = s.size() * 2;
  ASSERT_GE(told.size(), 2u) << "after a piece and at the end";
  for (std::size_t i = 0; i < told.size(); ++i) {
    EXPECT_EQ(told[i].second, bytes);
    if (i > 0) {
      EXPECT_GE(told[i].first, told[i - 1].first);
    }
  }
  EXPECT_EQ(told.back().first, bytes);
}

// The flags of the memory area that holds `address`, as /proc/self/smaps lists them ("rd wr mr
// ..."), or nothing where the system does not say.
std::optional<std::string> AreaFlags(const void* address) {
  std::ifstream smaps("/proc/self/smaps");
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  bool inside = false;
  std::string line;
  while (std::getline(smaps, line)) {
    std::uintptr_t from = 0;
    std::uintptr_t to = 0;
    // An area's first line starts with its range; no other line starts with two hex numbers
    // joined by a dash.
    if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR, &from, &to) == 2) {
      inside = from <= at && at < to;
    } else if (inside && line.starts_with("VmFlags:")) {
      return line.substr(8);
    }
  }
  return std::nullopt;
}

// A large file's data is held in small pages: advice for huge ones made a large Open five times
// slower on a virtual machine that hands its free memory back to the host.
TEST(WaveLoader, HoldsTheDataWithoutAdviceForHugePages) {
  const std::vector<std::int16_t> s = PatternSamples(wavefile::kLoadPieceBytes, 2);
  const Bytes file = Wave16(2, 48000, s);
  MemoryByteSource source(file.data(), file.size());
  const auto r = wavefile::LoadWave(source);
  ASSERT_TRUE(r);
  ASSERT_EQ(r.value().dataBytes, s.size() * 2);
  // The middle of the data: the advice, where given, covers the whole pages inside it.
  const std::optional<std::string> flags = AreaFlags(r.value().data.data() + s.size() / 2);
  if (!flags) GTEST_SKIP() << "the system lists no memory areas";
  EXPECT_EQ(flags->find(" hg"), std::string::npos) << "flags:" << *flags;
}

TEST(WaveLoader, AFileThatEndsWhileItIsReadGivesTheBytesBeforeTheEndAndAFailureFails) {
  const std::vector<std::int16_t> s = PatternSamples(wavefile::kLoadPieceBytes + 3, 5);
  const Bytes file = Wave16(1, 8000, s);
  const std::uint64_t dataStart = file.size() - s.size() * 2;
  // In the second of three pieces, so that the third is read whole after the end.
  const std::uint64_t cut = dataStart + wavefile::kLoadPieceBytes + 1001;
  CutSource ends(file, cut, false);
  const auto r = wavefile::LoadWave(ends);
  ASSERT_TRUE(r);
  const SampleVector& data = r.value().data;
  EXPECT_EQ(r.value().dataBytes, cut - dataStart);
  ASSERT_EQ(data.size(), (cut - dataStart + 1) / 2);
  EXPECT_TRUE(std::equal(data.begin(), data.end() - 1, s.begin()));
  EXPECT_EQ(data.back(), static_cast<std::uint8_t>(s[data.size() - 1]))
      << "the half value read, its other byte 0";

  CutSource fails(file, cut, true);
  const auto f = wavefile::LoadWave(fails);
  ASSERT_FALSE(f);
  EXPECT_EQ(f.error().fault, Fault::ReadFailed);
  EXPECT_EQ(f.error().chunkResult, 0u) << "the walk went well; the data could not be read";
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
  EXPECT_EQ(Plain(ok.value().data), s);
  const struct {
    std::string path;
    std::string reason;
  } refused[] = {
      {dir.File("missing.wav"),
       "cannot open " + dir.File("missing.wav") + ": No such file or directory"},
      {dir.path().string(),
       "cannot open " + dir.path().string() + ": a directory, not a regular file"},
      {"/dev/zero", "cannot open /dev/zero: a device, not a regular file"},
  };
  for (const auto& [path, reason] : refused) {
    const auto r = wavefile::LoadWaveFile(path);
    ASSERT_FALSE(r) << path;
    EXPECT_EQ(r.error().fault, Fault::CannotOpen);
    EXPECT_EQ(r.error().Text(), reason);
  }
}

}  // namespace
