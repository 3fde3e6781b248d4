// Wavetables made elsewhere: the frame size each kind of file gives, the refusals, and the level
// every sample format reads at. The files are built here byte by byte.
#include "wavetablefile/wavetable_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "support/memory_byte_source.h"
#include "synth/wavetable.h"
#include "wavetablefile/cycle_picture.h"

namespace {

using wavetablefile::Refusal;
using Bytes = std::vector<unsigned char>;

// Writes the low `bytes` bytes of v little-endian, lowest first, so Put(out, 0x1234, 2) appends
// 0x34 then 0x12.
void Put(Bytes& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
// Appends the characters with no length and no terminator, which is how four-character chunk ids
// and magic words sit in these files.
void Put(Bytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
}

// One RIFF chunk for Wav; its id is written as given, so it has to be four characters for the
// chunks after it to line up.
struct Chunk {
  std::string id;
  Bytes data;
  // Only the size field changes while all of data is still written, so a large claim makes the
  // chunk reach past the end of the file.
  std::uint32_t claimed = 0;  // a size other than the data's, when not 0
};

// A WAV file: format tag 1 (PCM) or 3 (float), then `chunks` (their order kept), then `data`.
Bytes Wav(int bits, int channels, bool floats, const Bytes& samples,
          const std::vector<Chunk>& before = {}, std::uint32_t claimedData = 0) {
  // body is everything after the RIFF size field, so its length is exactly the size written into
  // the RIFF header.
  Bytes body;
  Put(body, "WAVE");
  Put(body, "fmt ");
  // A 16-byte fmt chunk: format tag, channels, rate 44100, byte rate, block align and bits per
  // sample.
  Put(body, 16, 4);
  Put(body, floats ? 3 : 1, 2);
  Put(body, static_cast<std::uint64_t>(channels), 2);
  Put(body, 44100, 4);
  // Block align is the bytes in one frame of all channels: 2 channels of 16 bits give 4, and 1
  // channel of 24 bits gives 3; the byte rate is 44100 times that.
  const auto align = static_cast<std::uint64_t>(channels * bits / 8);
  Put(body, 44100 * align, 4);
  Put(body, align, 2);
  Put(body, static_cast<std::uint64_t>(bits), 2);
  // The data chunk always goes last, after the caller's chunks.
  std::vector<Chunk> chunks = before;
  chunks.push_back({"data", samples, claimedData});
  for (const Chunk& c : chunks) {
    Put(body, c.id);
    Put(body, c.claimed != 0 ? c.claimed : c.data.size(), 4);
    body.insert(body.end(), c.data.begin(), c.data.end());
    // Chunks are padded to an even length, and the pad byte is not counted in the size:
    // Marker("<!>x256") has 7 bytes, so one zero follows it.
    if (c.data.size() % 2 != 0) body.push_back(0);
  }
  Bytes file;
  Put(file, "RIFF");
  // The RIFF size counts "WAVE" and every chunk but not the eight bytes of "RIFF" and this field.
  Put(file, body.size(), 4);
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// `count` 16-bit mono samples of a ramp.
Bytes Pcm16(std::size_t count) {
  Bytes out;
  // Only the count matters to the tests that use this; sample i is i * 7 cut to 16 bits, so the
  // values wrap on long ramps.
  for (std::size_t i = 0; i < count; ++i) Put(out, static_cast<std::uint16_t>(i * 7), 2);
  return out;
}

// In the cases below the digits after "<!>" give the frame size: "<!>256" on 1024 samples gives 4
// frames of 256.
Chunk Marker(const std::string& text) {
  return {"clm ", Bytes(text.begin(), text.end())};
}

// A 12-byte header of magic, 32-bit frame size, 16-bit frame count and 16-bit flags, then the
// sample bytes with no other framing; in the cases flag 0x4 marks 16-bit samples, 0x8 with it the
// full 16-bit scale, 0x10 a text block after the data, and no 0x4 floats.
Bytes Wt(std::uint32_t frameSize, std::uint16_t frames, std::uint16_t flags, const Bytes& data) {
  Bytes out;
  Put(out, "vawt");
  Put(out, frameSize, 4);
  Put(out, frames, 2);
  Put(out, flags, 2);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// A frameSize of 0 leaves the size to the reader. A refusal still comes back as an ok result with
// its refusal set, so only a failed read fails the test here, and then an empty Wavetable lets the
// checks go on.
wavetablefile::Wavetable Read(const Bytes& bytes, int frameSize = 0) {
  MemoryByteSource source(bytes.data(), bytes.size());
  wavefile::Result<wavetablefile::Wavetable> read = wavetablefile::ReadWavetable(source, frameSize);
  EXPECT_TRUE(read.ok());
  return read ? read.value() : wavetablefile::Wavetable{};
}

TEST(WavetableReader, GivesEachFileItsFrameSizeOrRefusesItWithTheReason) {
  const struct {
    const char* name;
    Bytes file;
    // 0 lets the reader decide; any other value is a given size that beats a marker, as when 1024
    // overrides "<!>2048" on 4096 samples and gives 4 frames.
    int frameOverride;
    // Anything but None means the samples must stay empty and the reason text must not be empty.
    Refusal refusal;
    int frameSize;  // for a table
    // What FrameCount must give, such as 3 for 3 * 2048 samples marked 2048.
    int frames;
    std::vector<int> choices;  // for a question
  } cases[] = {
      {"marked 2048",
       Wav(16, 1, false, Pcm16(3 * 2048), {Marker("<!>2048 01000000 wavetable x")}),
       0,
       Refusal::None,
       2048,
       3,
       {}},
      {"marker over the one-cycle guess",
       Wav(16, 1, false, Pcm16(1024), {Marker("<!>256")}),
       0,
       Refusal::None,
       256,
       4,
       {}},
      {"unmarked bank of 64", Wav(16, 1, false, Pcm16(16384)), 0, Refusal::None, 256, 64, {}},
      {"single cycle", Wav(16, 1, false, Pcm16(600)), 0, Refusal::None, 600, 1, {}},
      {"4096 samples are one cycle", Wav(16, 1, false, Pcm16(4096)), 0, Refusal::None, 4096, 1, {}},
      {"unmarked multiple of 2048", Wav(16, 1, false, Pcm16(6144)), 0, Refusal::None, 2048, 3, {}},
      {"ambiguous", Wav(16, 1, false, Pcm16(5120)), 0, Refusal::None, 0, 0, {256, 512, 1024}},
      {"ambiguous, no size divides", Wav(16, 1, false, Pcm16(5000)), 0, Refusal::None, 0, 0, {}},
      {"frame size given", Wav(16, 1, false, Pcm16(5000)), 500, Refusal::None, 500, 10, {}},
      {"frame size given over the marker",
       Wav(16, 1, false, Pcm16(4096), {Marker("<!>2048")}),
       1024,
       Refusal::None,
       1024,
       4,
       {}},
      {"given frame size does not divide",
       Wav(16, 1, false, Pcm16(5000)),
       512,
       Refusal::FrameDoesNotDivide,
       0,
       0,
       {}},
      {"marker 0",
       Wav(16, 1, false, Pcm16(1024), {Marker("<!>0")}),
       0,
       Refusal::MarkerZero,
       0,
       0,
       {}},
      {"marker beyond the file",
       Wav(16, 1, false, Pcm16(1024), {Marker("<!>2048")}),
       0,
       Refusal::MarkerTooLarge,
       0,
       0,
       {}},
      {"marker not a number",
       Wav(16, 1, false, Pcm16(1024), {Marker("<!>x256")}),
       0,
       Refusal::MarkerNotNumber,
       0,
       0,
       {}},
      {"marker that does not divide",
       Wav(16, 1, false, Pcm16(1000), {Marker("<!>300")}),
       0,
       Refusal::FrameDoesNotDivide,
       0,
       0,
       {}},
      {"no samples", Wav(16, 1, false, {}), 0, Refusal::NoSamples, 0, 0, {}},
      {"data declared beyond the file",
       Wav(16, 1, false, Pcm16(1000), {}, 4000),
       0,
       Refusal::DeclaredBeyondFile,
       0,
       0,
       {}},
      {"clm declared beyond the file",
       Wav(16, 1, false, Pcm16(1000), {{"clm ", Bytes{'<', '!', '>', '8'}, 100000}}),
       0,
       Refusal::DeclaredBeyondFile,
       0,
       0,
       {}},
      {"more than 4096 frames",
       Wav(16, 1, false, Pcm16(4097), {Marker("<!>1")}),
       0,
       Refusal::TooManyFrames,
       0,
       0,
       {}},
      {"not a wavetable", Bytes{'h', 'e', 'l', 'l', 'o'}, 0, Refusal::NotWavetable, 0, 0, {}},
      {"wt of four frames", Wt(256, 4, 0x4 | 0x8, Pcm16(1024)), 0, Refusal::None, 256, 4, {}},
      {"wt counts disagree, short",
       Wt(256, 4, 0x4, Pcm16(1000)),
       0,
       Refusal::CountsDisagree,
       0,
       0,
       {}},
      {"wt counts disagree, long",
       Wt(256, 4, 0x4, Pcm16(1100)),
       0,
       Refusal::CountsDisagree,
       0,
       0,
       {}},
      {"wt with its text block after the data",
       Wt(256, 2, 0x4 | 0x10, Pcm16(600)),
       0,
       Refusal::None,
       256,
       2,
       {}},
      {"wt of no samples", Wt(0, 4, 0x4, {}), 0, Refusal::NoSamples, 0, 0, {}},
      {"wt of more than 4096 frames",
       Wt(1, 5000, 0x4, Pcm16(5000)),
       0,
       Refusal::TooManyFrames,
       0,
       0,
       {}},
      {"wt of more than 64 MiB, from its header alone",
       Wt(1u << 20, 17, 0, {}),
       0,
       Refusal::TooLarge,
       0,
       0,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const wavetablefile::Wavetable table = Read(c.file, c.frameOverride);
    EXPECT_EQ(table.refusal, c.refusal) << wavetablefile::RefusalText(table);
    if (c.refusal != Refusal::None) {
      EXPECT_FALSE(wavetablefile::RefusalText(table).empty());
      EXPECT_TRUE(table.samples.empty());
      continue;
    }
    // A case frame size of 0 means a question: 5120 samples is no multiple of 2048 but divides by
    // 256, 512 and 1024, and those are the choices, while 5000 divides by none of them, so its
    // question offers none.
    const bool ask = c.frameSize == 0;
    EXPECT_EQ(table.ask, ask);
    EXPECT_EQ(table.frameSize, c.frameSize);
    EXPECT_EQ(table.FrameCount(), c.frames);
    EXPECT_EQ(table.choices, c.choices);
    if (ask) {
      // A question has no refusal, yet RefusalText still gives its wording, which must say the
      // size "cannot be told".
      EXPECT_NE(wavetablefile::RefusalText(table).find("cannot be told"), std::string::npos);
    }
  }
}

// Answering keeps every sample and only sets the size: for the 5120-sample question, 512 gives 10
// frames and 5120 one frame, while 2048 is refused because 5120 / 2048 leaves 1024 over.
TEST(WavetableReader, AnsweredQuestionCutsTheSamplesOrRefuses) {
  const wavetablefile::Wavetable asked = Read(Wav(16, 1, false, Pcm16(5120)));
  ASSERT_TRUE(asked.ask);
  ASSERT_EQ(asked.samples.size(), 5120u);
  const wavetablefile::Wavetable cut = wavetablefile::WithFrameSize(asked, 512);
  EXPECT_TRUE(cut.ok());
  EXPECT_EQ(cut.FrameCount(), 10);
  EXPECT_EQ(cut.samples, asked.samples);
  const wavetablefile::Wavetable whole = wavetablefile::WithFrameSize(asked, 5120);
  EXPECT_EQ(whole.FrameCount(), 1);
  EXPECT_EQ(wavetablefile::WithFrameSize(asked, 2048).refusal, Refusal::FrameDoesNotDivide);
}

// A WAV file of 80 MiB of samples that exists only as its header: whatever it is asked past the
// header reads as zeros, and the bytes asked for are counted.
class HugeWav : public wavefile::ByteSource {
 public:
  // A real header for two 16-bit samples, whose four sample bytes are then dropped so the header
  // ends at the data chunk's size field.
  HugeWav() : header_(Wav(16, 1, false, Pcm16(2))) {
    header_.resize(header_.size() - 4);  // the two samples go, the data chunk's size is set
    // Those last four bytes are overwritten little-endian with 80 << 20, so the header declares
    // 83886080 bytes of samples.
    const std::uint64_t data = 80ull << 20;
    for (int i = 0; i < 4; ++i) {
      header_[header_.size() - 4 + static_cast<std::size_t>(i)] =
          static_cast<unsigned char>(data >> (8 * i));
    }
    // Size counts header plus declared data, so the data lies inside the reported file and only
    // its bulk is left to refuse.
    size_ = header_.size() + data;
  }
  const std::string& Name() const override { return name_; }
  std::uint64_t Size() const override { return size_; }
  wavefile::Result<std::uint64_t> ReadAt(std::uint64_t offset, void* buffer,
                                         std::uint64_t count) override {
    // A read at or past Size gives 0 bytes; otherwise it gives at most size_ - offset, the same
    // stop a real file has.
    const std::uint64_t n = offset >= size_ ? 0 : std::min(count, size_ - offset);
    auto* out = static_cast<unsigned char*>(buffer);
    for (std::uint64_t i = 0; i < n; ++i) {
      out[i] = offset + i < header_.size() ? header_[static_cast<std::size_t>(offset + i)] : 0;
    }
    // read is a running total of bytes handed out, kept public so the test can bound it.
    read += n;
    return n;
  }
  std::uint64_t read = 0;

 private:
  Bytes header_;
  std::uint64_t size_ = 0;
  std::string name_ = "huge";
};

TEST(WavetableReader, RefusesAHugeFileFromItsHeaderBeforeReadingIt) {
  HugeWav huge;
  wavefile::Result<wavetablefile::Wavetable> read = wavetablefile::ReadWavetable(huge);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value().refusal, Refusal::TooLarge);
  // Under 1 MiB read out of 80 MiB shows the refusal came from the header and not from reading the
  // samples.
  EXPECT_LT(huge.read, std::uint64_t{1} << 20);
}

TEST(WavetableReader, ReadsAndDrawsEverySampleFormatAtTheLevelOfSixteenBits) {
  // One wave in each format, each on its own full scale (2^15, 2^23, 2^31 and 1.0): 24-bit and
  // 32-bit shift down, floats scale by 32767, and all read within one 16-bit step of 16-bit.
  constexpr int kCount = 600;
  Bytes b16, b24, b32, bf;
  std::vector<std::int16_t> expected;
  for (int i = 0; i < kCount; ++i) {
    // The wave runs from -0.85 to 0.95, off centre and short of full scale, so no format clips and
    // an offset that went missing would show.
    const double s = 0.9 * std::sin(2 * std::numbers::pi * i / kCount) + 0.05;
    // s * 32768 at the 0.95 peak is 31129.6, rounding to 31130, which fits an int16.
    const auto v16 = static_cast<std::int16_t>(std::lround(s * 32768));
    expected.push_back(v16);
    Put(b16, static_cast<std::uint16_t>(v16), 2);
    // A negative value cast to uint32 keeps its two's complement, so the low three bytes written
    // still carry the sign in their top byte.
    Put(b24, static_cast<std::uint32_t>(std::lround(s * 8388608)), 3);
    Put(b32, static_cast<std::uint32_t>(std::lround(s * 2147483648.0)), 4);
    const auto f = static_cast<float>(s);
    std::uint32_t bits = 0;
    // memcpy takes the float's bit pattern as an integer so Put can write it little-endian.
    std::memcpy(&bits, &f, 4);
    Put(bf, bits, 4);
  }
  const struct {
    const char* name;
    Bytes file;
  } formats[] = {
      {"16-bit", Wav(16, 1, false, b16)}, {"24-bit", Wav(24, 1, false, b24)},
      {"32-bit", Wav(32, 1, false, b32)}, {"float", Wav(32, 1, true, bf)},
      {"wt float", Wt(kCount, 1, 0, bf)}, {"wt 16-bit full scale", Wt(kCount, 1, 0x4 | 0x8, b16)},
  };
  // Drawn into a picture, each format's cycle lies within one row of the 16-bit one's.
  constexpr synth::CanvasGeometry kCanvas{510, 240, 30, 20};
  // Each set of samples is drawn into a fresh 510 by 240 picture and its cycle read back from the
  // pixels, so drawing is compared as well as values.
  const auto drawn = [&](const std::vector<std::int16_t>& samples) {
    gdi::Picture picture(510, 240);
    wavetablefile::DrawFrame(picture, samples, kCanvas, 44100);
    return synth::DrawnCycle(picture, kCanvas, 44100);
  };
  // The 16-bit input, drawn once, is the reference every format's drawing is held to.
  const std::vector<std::int16_t> cycle16 = drawn(expected);
  for (const auto& f : formats) {
    SCOPED_TRACE(f.name);
    const wavetablefile::Wavetable table = Read(f.file);
    ASSERT_TRUE(table.ok()) << wavetablefile::RefusalText(table);
    ASSERT_EQ(table.samples.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      // Floats scale by 32767 where the 16-bit input used 32768, so at the 0.95 peak they differ
      // by about 0.95 before rounding, which the tolerance of 1 covers.
      ASSERT_LE(std::abs(table.samples[i] - expected[i]), 1) << "sample " << i;
    }
    const std::vector<std::int16_t> cycle = drawn(table.samples);
    for (std::size_t c = 0; c < cycle.size(); ++c) {
      // A row is 327.68 sample units.
      ASSERT_LE(std::abs(cycle[c] - cycle16[c]), 328) << "column " << c;
    }
  }
}

TEST(WavetableReader, ShiftsCentresClipsAndTakesTheFirstChannel) {
  // Writes each float's bit pattern little-endian, as in the test above.
  const auto floatBytes = [](std::initializer_list<float> values) {
    Bytes out;
    for (const float v : values) {
      std::uint32_t bits = 0;
      std::memcpy(&bits, &v, 4);
      Put(out, bits, 4);
    }
    return out;
  };
  const struct {
    const char* name;
    Bytes file;
    // Traced: 8-bit 0xFF is 127 above 128, times 256 is 32512; 24-bit FF 34 12 is 0x1234FF and
    // losing its low byte leaves 0x1234; float 0.5 * 32767 = 16383.5 reads 16384, and -2.0 stops
    // at -32767, not -32768.
    std::vector<std::int16_t> samples;
  } cases[] = {
      // 8-bit samples are unsigned around 128.
      {"8-bit", Wav(8, 1, false, Bytes{0x80, 0xFF, 0x00, 0x81}), {0, 32512, -32768, 256}},
      // The low byte of 24 bits goes: -1 shifts down to -1, not 0.
      {"24-bit", Wav(24, 1, false, Bytes{0xFF, 0x34, 0x12, 0xFF, 0xFF, 0xFF}), {0x1234, -1}},
      {"float clipped, not normalised",
       Wav(32, 1, true, floatBytes({1.0f, -1.0f, 1.5f, -2.0f, 0.5f})),
       {32767, -32767, 32767, -32767, 16384}},
      {"stereo: the left channel",
       Wav(16, 2, false, Bytes{0x10, 0x00, 0xAA, 0x7F, 0xF0, 0xFF, 0x00, 0x80}),
       {16, -16}},
      {"three channels: the first",
       Wav(16, 3, false, Bytes{1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0}),
       {1, 4}},
      // On the 15-bit scale each step counts double.
      {"wt 15-bit", Wt(3, 1, 0x4, Bytes{0x00, 0x40, 0x00, 0xC0, 0x01, 0x00}), {32767, -32768, 2}},
      {"wt 16-bit full scale", Wt(2, 1, 0x4 | 0x8, Bytes{0x00, 0x40, 0x01, 0x00}), {0x4000, 1}},
  };
  // More traces: the stereo frames are (0x0010, 0x7FAA) and (0xFFF0, 0x8000), and the left ones
  // give 16 and -16; on the 15-bit scale 0x4000 doubles to 32768 and clips to 32767, 0xC000
  // doubles to -32768, and 1 becomes 2.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const wavetablefile::Wavetable table = Read(c.file);
    ASSERT_TRUE(table.ok()) << wavetablefile::RefusalText(table);
    // Exact equality, since each of these values is fixed by the shift, the centring or the clip
    // with no rounding slack.
    EXPECT_EQ(table.samples, c.samples);
  }
}

TEST(WavetableReader, AFileThatCannotBeOpenedIsAnError) {
  const wavefile::Result<wavetablefile::Wavetable> read =
      wavetablefile::ReadWavetableFile("/nonexistent/table.wav");
  // A path that cannot be opened is an error result with its fault and not a Wavetable with a
  // refusal; refusals are only for files that were read.
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().fault, wavefile::Fault::CannotOpen);
}

}  // namespace
