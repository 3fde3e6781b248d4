// A written wavetable read the way synthesizers read one: walk the chunks, find `clm ` and its
// frame size, check the format, and cut the data into frames.
#include "wavefile/wavetable_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "support/temp_dir.h"

namespace {

// The top byte is widened before it is shifted, so that a byte of 0x80 or more is not shifted into
// the sign of an int.
std::uint32_t Le32(const std::vector<unsigned char>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t Le16(const std::vector<unsigned char>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// One chunk found by the walk below.
struct Chunk {
  std::size_t at;  // first byte of its body
  std::uint32_t size;
};

TEST(WavetableWriter, WritesAFileThatSynthesizersCutIntoFrames) {
  TempDir dir;
  // Three frames of 2048 samples. Each value comes from its place in the frame plus the frame's
  // index, so the frames differ, and the values stay between −32000 and 31459.
  std::vector<std::int16_t> samples(3 * 2048);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<std::int16_t>(static_cast<int>(i % 2048) * 31 - 32000 +
                                           static_cast<int>(i / 2048));
  }
  const std::string path = dir.File("table.wav");
  ASSERT_TRUE(wavefile::WriteWavetableFile(path, samples, 2048));

  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GE(b.size(), 12u);
  ASSERT_EQ(std::memcmp(b.data(), "RIFF", 4), 0);
  ASSERT_EQ(std::memcmp(b.data() + 8, "WAVE", 4), 0);
  // The RIFF size counts every byte after its own 8-byte header.
  EXPECT_EQ(Le32(b, 4), b.size() - 8);

  std::map<std::string, Chunk> chunks;
  std::vector<std::string> order;
  // Each chunk is an 8-byte header followed by its body, plus one pad byte when the size is odd.
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::string id(reinterpret_cast<const char*>(b.data() + at), 4);
    const std::uint32_t size = Le32(b, at + 4);
    ASSERT_LE(at + 8 + size, b.size()) << id;
    chunks[id] = {at + 8, size};
    order.push_back(id);
    at += 8 + size + size % 2;
  }
  EXPECT_EQ(order, (std::vector<std::string>{"fmt ", "clm ", "data"}));

  const Chunk fmt = chunks.at("fmt ");
  EXPECT_EQ(Le16(b, fmt.at), 1);      // PCM
  EXPECT_EQ(Le16(b, fmt.at + 2), 1);  // mono
  EXPECT_EQ(Le32(b, fmt.at + 4), 44100u);
  EXPECT_EQ(Le16(b, fmt.at + 14), 16);  // bits

  const Chunk clm = chunks.at("clm ");
  const std::string marker(reinterpret_cast<const char*>(b.data() + clm.at), clm.size);
  EXPECT_EQ(marker, "<!>2048 00000000 wavetable Sonoquill");
  // The frame size is the four digits after "<!>".
  const int frameSize = std::stoi(marker.substr(3, 4));

  const Chunk data = chunks.at("data");
  // The data must split into whole frames of 2 bytes per sample: 12288 bytes are 3 frames of 2048.
  ASSERT_EQ(data.size % (2 * frameSize), 0u);
  EXPECT_EQ(data.size / 2 / frameSize, 3u);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    ASSERT_EQ(static_cast<std::int16_t>(Le16(b, data.at + 2 * i)), samples[i]) << i;
  }
}

// The directory does not exist, so the write fails, and only the file that was already there
// remains.
TEST(WavetableWriter, AFailedWriteLeavesTheTargetAsItWas) {
  TempDir dir;
  const std::string path = dir.Write("keep.wav", {1, 2, 3});
  const std::vector<std::int16_t> samples(2048);
  const wavefile::Result<void> result =
      wavefile::WriteWavetableFile(dir.File("missing/table.wav"), samples, 2048);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().fault, wavefile::Fault::WriteFailed);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"keep.wav"});
}

}  // namespace
