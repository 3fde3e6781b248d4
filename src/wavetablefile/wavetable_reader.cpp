/*
 * Reads a wavetable from a byte source and decides its frame size. ReadWavetable sends sources
 * that start with "vawt" to the .wt reader and all others to the WAV reader. The WAV reader first
 * walks the RIFF chunks itself, then reads the samples through libsndfile over a callback adapter.
 * Both readers refuse from header counts before reading any samples. They then call Judged a
 * second time on the samples actually read, so one order of precedence settles every frame size:
 * override, .wt header, `clm ` text, then the length guess. A length that settles nothing returns
 * a question holding the samples, which WithFrameSize later answers.
 */
#include "wavetablefile/wavetable_reader.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

namespace wavetablefile {

namespace {

// Magic at 0, 32-bit frame size at 4, 16-bit frame count at 8, 16-bit flags at 10.
constexpr std::uint64_t kWtHeaderBytes = 12;
// .wt flags: 16-bit samples, on the full 16-bit scale rather than a 15-bit one, and a text block
// after the data.
constexpr std::uint16_t kWtSixteenBit = 0x4;
constexpr std::uint16_t kWtFullScale = 0x8;
constexpr std::uint16_t kWtHasMetadata = 0x10;
// A `clm ` text longer than this says nothing more about the frame size.
constexpr std::uint64_t kMarkerBytes = 64;
// A walk through more chunks than this has stopped finding anything useful.
constexpr int kMostChunks = 4096;

// Little-endian, whatever the host's byte order.
std::uint32_t Le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t Le16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// A refused table holds no samples and frame size 0, so its FrameCount is 0.
Wavetable Refused(Refusal why, std::uint64_t detail = 0) {
  Wavetable table;
  table.refusal = why;
  table.detail = detail;
  return table;
}

// Exactly `count` bytes at `offset`; false when the source ends first.
wavefile::Result<bool> ReadExactly(wavefile::ByteSource& source, std::uint64_t offset, void* buffer,
                                   std::uint64_t count) {
  // Only a source failure is an error; a read that stops short returns false for the caller to
  // refuse.
  wavefile::Result<std::uint64_t> got = source.ReadAt(offset, buffer, count);
  if (!got) return got.error();
  return got.value() == count;
}

// The frame size checked against the length it must cut.
Wavetable Sized(std::uint64_t length, std::uint64_t frameSize) {
  // Example: 8192 samples in frames of 2048 give 4 frames; frames of 3000 are refused with detail
  // 3000, and frames of 1 are refused as 8192 frames.
  if (length == 0) return Refused(Refusal::NoSamples);
  if (frameSize == 0 || length % frameSize != 0) {
    return Refused(Refusal::FrameDoesNotDivide, frameSize);
  }
  if (length / frameSize > static_cast<std::uint64_t>(kMostFrames)) {
    return Refused(Refusal::TooManyFrames, length / frameSize);
  }
  // The table holds no samples yet; callers move them in only when it is not refused.
  Wavetable table;
  table.frameSize = static_cast<int>(frameSize);
  return table;
}

// What a file says about its frame size, strongest first.
struct FrameWord {
  int override = 0;                   // the caller's
  std::uint64_t header = 0;           // a .wt header's
  std::optional<std::string> marker;  // a `clm ` chunk's text
};

// The frame size for `length` samples from the file's word, or the guess, or a question.
Wavetable Judged(std::uint64_t length, const FrameWord& word) {
  // Each source of the frame size, when present, settles it alone, so a bad override is refused
  // rather than falling back to the header or the marker.
  if (length == 0) return Refused(Refusal::NoSamples);
  if (word.override > 0) return Sized(length, static_cast<std::uint64_t>(word.override));
  if (word.header > 0) return Sized(length, word.header);
  // A `clm ` text not starting with "<!>" is ignored, and the length is guessed instead.
  if (word.marker && word.marker->rfind("<!>", 0) == 0) {
    std::uint64_t n = 0;
    std::size_t i = 3;
    // Reads only the leading digits: "<!>2048 ..." gives 2048, and the space stops the loop.
    for (; i < word.marker->size() && (*word.marker)[i] >= '0' && (*word.marker)[i] <= '9'; ++i) {
      // Past any file's length it stays past it.
      n = std::min<std::uint64_t>(n * 10 + static_cast<std::uint64_t>((*word.marker)[i] - '0'),
                                  std::uint64_t{1} << 40);
    }
    if (i == 3) return Refused(Refusal::MarkerNotNumber);
    if (n == 0) return Refused(Refusal::MarkerZero);
    // Tested before Sized so that this case gets its own refusal; n equal to the length is one
    // cycle.
    if (n > length) return Refused(Refusal::MarkerTooLarge, n);
    return Sized(length, n);
  }
  const int guess = GuessedFrameSize(length);
  if (guess > 0) return Sized(length, static_cast<std::uint64_t>(guess));
  // Example: 5120 samples fit no guess (5120 % 2048 is 1024), so 256, 512 and 1024 are offered,
  // giving 20, 10 and 5 frames. A question has refusal None but ok() false.
  Wavetable table;
  table.ask = true;
  for (const int size : kOfferedFrameSizes) {
    const auto s = static_cast<std::uint64_t>(size);
    if (length % s == 0 && length / s <= static_cast<std::uint64_t>(kMostFrames)) {
      table.choices.push_back(size);
    }
  }
  return table;
}

// Samples read, judged again against the length actually read: a file shorter than its header
// said is cut as what it holds.
Wavetable WithSamples(std::vector<std::int16_t> samples, const FrameWord& word) {
  // A question also keeps its samples, so RefusalText can count them and WithFrameSize can cut
  // them later.
  Wavetable table = Judged(samples.size(), word);
  if (table.refusal == Refusal::None) table.samples = std::move(samples);
  return table;
}

// Clamped to ±32767, so -1.0 becomes -32767 and never -32768. 0.5 scales to 16383.5, which lround
// rounds away from zero to 16384.
std::int16_t FromFloat(float v) {
  if (std::isnan(v)) return 0;
  const double scaled = std::clamp(static_cast<double>(v) * 32767.0, -32767.0, 32767.0);
  return static_cast<std::int16_t>(std::lround(scaled));
}

// ---- .wt files ----

wavefile::Result<Wavetable> ReadWt(wavefile::ByteSource& source, int override) {
  std::array<unsigned char, kWtHeaderBytes> head{};
  wavefile::Result<bool> whole = ReadExactly(source, 0, head.data(), head.size());
  if (!whole) return whole.error();
  const std::uint64_t frameSize = Le32(&head[4]);
  const std::uint64_t frameCount = Le16(&head[8]);
  const std::uint16_t flags = Le16(&head[10]);
  // At most 2^32 × 65535, which fits in 64 bits.
  const std::uint64_t count = frameSize * frameCount;
  if (count == 0) return Refused(Refusal::NoSamples);
  const std::uint64_t width = (flags & kWtSixteenBit) != 0 ? 2 : 4;
  // Refused from the header alone, before any sample bytes are allocated.
  if (count * width > kMostSampleBytes) return Refused(Refusal::TooLarge, count * width);
  const FrameWord word{override, frameSize, std::nullopt};
  // The header's frame size is nonzero here, so this can refuse but never ask; it refuses before
  // the data is read.
  if (const Wavetable judged = Judged(count, word); !judged.ok()) return judged;
  // The min keeps a source shorter than the header from wrapping the subtraction.
  const std::uint64_t after = source.Size() - std::min(source.Size(), kWtHeaderBytes);
  // The data must fill the rest exactly, unless the metadata flag allows trailing text.
  if (after < count * width || (after > count * width && (flags & kWtHasMetadata) == 0)) {
    return Refused(Refusal::CountsDisagree, count);
  }

  std::vector<unsigned char> bytes(static_cast<std::size_t>(count * width));
  whole = ReadExactly(source, kWtHeaderBytes, bytes.data(), bytes.size());
  if (!whole) return whole.error();
  if (!whole.value()) return Refused(Refusal::CountsDisagree, count);
  std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const unsigned char* p = bytes.data() + i * width;
    if (width == 4) {
      const std::uint32_t bits = Le32(p);
      float v = 0;
      std::memcpy(&v, &bits, sizeof v);
      samples[i] = FromFloat(v);
    } else if ((flags & kWtFullScale) != 0) {
      samples[i] = static_cast<std::int16_t>(Le16(p));
    } else {
      // A 15-bit scale: each step counts double on ours.
      const int v = static_cast<std::int16_t>(Le16(p)) * 2;
      samples[i] = static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
    }
  }
  // Judged again on the count read, which here always equals the declared count.
  return WithSamples(std::move(samples), word);
}

// ---- WAV files ----

// What the chunk walk finds before libsndfile reads the samples: the `clm ` text, which the
// library does not hand out, and any chunk that claims to run past the end of the file.
struct RiffFacts {
  bool wave = false;
  std::optional<std::string> marker;
  std::optional<std::uint64_t> beyond;  // the claimed size of a chunk that runs past the end
};

// A source that is not RIFF/WAVE comes back with wave false rather than an error, and the caller
// refuses it.
wavefile::Result<RiffFacts> WalkRiff(wavefile::ByteSource& source) {
  RiffFacts facts;
  std::array<unsigned char, 12> head{};
  wavefile::Result<bool> whole = ReadExactly(source, 0, head.data(), head.size());
  if (!whole) return whole.error();
  if (!whole.value() || std::memcmp(head.data(), "RIFF", 4) != 0 ||
      std::memcmp(head.data() + 8, "WAVE", 4) != 0) {
    return facts;
  }
  facts.wave = true;
  const std::uint64_t size = source.Size();
  std::uint64_t at = 12;
  // Stops after kMostChunks chunks or when fewer than 8 bytes remain for a chunk header.
  for (int n = 0; n < kMostChunks && at + 8 <= size; ++n) {
    std::array<unsigned char, 8> chunk{};
    whole = ReadExactly(source, at, chunk.data(), chunk.size());
    if (!whole) return whole.error();
    const std::uint64_t length = Le32(&chunk[4]);
    const std::uint64_t start = at + 8;
    // Because at + 8 <= size, start never exceeds size, so the subtraction cannot wrap. The walk
    // ends at the first overrunning chunk.
    if (length > size - start) {
      facts.beyond = length;
      return facts;
    }
    // Only the first `clm ` chunk counts, cut to kMarkerBytes characters.
    if (std::memcmp(chunk.data(), "clm ", 4) == 0 && !facts.marker) {
      std::string text(static_cast<std::size_t>(std::min(length, kMarkerBytes)), '\0');
      whole = ReadExactly(source, start, text.data(), text.size());
      if (!whole) return whole.error();
      facts.marker = std::move(text);
    }
    // Odd-length chunks are followed by one pad byte.
    at = start + length + (length & 1);
  }
  return facts;
}

// libsndfile reads through the byte source, so a file and bytes in memory read alike.
struct VirtualFile {
  // One position is shared by seek, read and tell. `error` keeps the first source failure, and
  // after it every read returns 0, so libsndfile sees an end of file while ReadWav reports the
  // error.
  wavefile::ByteSource* source = nullptr;
  sf_count_t position = 0;
  std::optional<wavefile::FileError> error;
};

sf_count_t VirtualLength(void* user) {
  return static_cast<sf_count_t>(static_cast<VirtualFile*>(user)->source->Size());
}
// A seek past the end is allowed and simply reads nothing; only a negative target fails.
sf_count_t VirtualSeek(sf_count_t offset, int whence, void* user) {
  auto* file = static_cast<VirtualFile*>(user);
  const auto size = static_cast<sf_count_t>(file->source->Size());
  sf_count_t to = offset;
  if (whence == SEEK_CUR) to = file->position + offset;
  if (whence == SEEK_END) to = size + offset;
  if (to < 0) return -1;
  file->position = to;
  return to;
}
sf_count_t VirtualRead(void* buffer, sf_count_t count, void* user) {
  auto* file = static_cast<VirtualFile*>(user);
  if (count <= 0 || file->error) return 0;
  wavefile::Result<std::uint64_t> got = file->source->ReadAt(
      static_cast<std::uint64_t>(file->position), buffer, static_cast<std::uint64_t>(count));
  if (!got) {
    file->error = got.error();
    return 0;
  }
  file->position += static_cast<sf_count_t>(got.value());
  return static_cast<sf_count_t>(got.value());
}
// Opened read-only, so nothing is ever written.
sf_count_t VirtualWrite(const void*, sf_count_t, void*) {
  return 0;
}
sf_count_t VirtualTell(void* user) {
  return static_cast<VirtualFile*>(user)->position;
}

struct SndCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};

// Bytes per sample of the sample formats read; 0 for the others.
std::uint64_t SampleWidth(int format) {
  // Used only for the size cap below; 8-bit formats count one byte each.
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_S8:
      return 1;
    case SF_FORMAT_PCM_16:
      return 2;
    case SF_FORMAT_PCM_24:
      return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
      return 4;
    default:
      return 0;
  }
}

wavefile::Result<Wavetable> ReadWav(wavefile::ByteSource& source, int override) {
  wavefile::Result<RiffFacts> walked = WalkRiff(source);
  if (!walked) return walked.error();
  const RiffFacts& facts = walked.value();
  if (!facts.wave) return Refused(Refusal::NotWavetable);
  if (facts.beyond) return Refused(Refusal::DeclaredBeyondFile, *facts.beyond);

  VirtualFile file{&source, 0, std::nullopt};
  SF_VIRTUAL_IO io{VirtualLength, VirtualSeek, VirtualRead, VirtualWrite, VirtualTell};
  SF_INFO info{};
  const std::unique_ptr<SNDFILE, SndCloser> sound(sf_open_virtual(&io, SFM_READ, &info, &file));
  // Checked before the null handle, so an unreadable source is returned as an error, not as a
  // refusal.
  if (file.error) return *file.error;
  if (!sound) return Refused(Refusal::NotWavetable);
  const int type = info.format & SF_FORMAT_TYPEMASK;
  // libsndfile also opens other containers; only WAV and WAVEX are taken.
  if (type != SF_FORMAT_WAV && type != SF_FORMAT_WAVEX) return Refused(Refusal::NotWavetable);
  const std::uint64_t width = SampleWidth(info.format);
  if (width == 0) return Refused(Refusal::UnsupportedSamples);
  if (info.channels < 1 || info.frames < 0) return Refused(Refusal::NotWavetable);

  const auto length = static_cast<std::uint64_t>(info.frames);
  const auto channels = static_cast<std::uint64_t>(info.channels);
  if (length == 0) return Refused(Refusal::NoSamples);
  // The first test caps length at 2^26, so the product with an int channel count and a width of at
  // most 4 stays below 2^59 and cannot overflow.
  if (length > kMostSampleBytes || length * channels * width > kMostSampleBytes) {
    return Refused(Refusal::TooLarge, length * channels * width);
  }
  const FrameWord word{override, 0, facts.marker};
  // Unlike ReadWt, a question passes here, so its samples are read for the user's answer.
  if (const Wavetable judged = Judged(length, word); judged.refusal != Refusal::None) {
    return judged;
  }

  // The first channel, a block at a time: PCM as left-justified 32-bit integers, shifted down
  // to 16 bits (8-bit samples come centred); floats as they are stored.
  const bool floats = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT;
  // About 16384 values per read, with at least one frame: 2 channels read 8192 frames at a time.
  const std::uint64_t blockFrames = std::max<std::uint64_t>(1, 16384 / channels);
  std::vector<int> whole(static_cast<std::size_t>(blockFrames * channels));
  std::vector<float> wholeFloat(floats ? whole.size() : 0);
  std::vector<std::int16_t> samples;
  samples.reserve(static_cast<std::size_t>(length));
  // Ends early when the library reads nothing more; a file shorter than its header said then
  // yields fewer samples, and WithSamples judges that count.
  while (samples.size() < length) {
    const auto want = static_cast<sf_count_t>(std::min(blockFrames, length - samples.size()));
    const sf_count_t got = floats ? sf_readf_float(sound.get(), wholeFloat.data(), want)
                                  : sf_readf_int(sound.get(), whole.data(), want);
    if (file.error) return *file.error;
    if (got <= 0) break;
    for (sf_count_t f = 0; f < got; ++f) {
      const auto at = static_cast<std::size_t>(static_cast<std::uint64_t>(f) * channels);
      samples.push_back(floats ? FromFloat(wholeFloat[at])
                               : static_cast<std::int16_t>(whole[at] >> 16));
    }
  }
  return WithSamples(std::move(samples), word);
}

}  // namespace

// The checks must stay in this order: 16384 is also a multiple of 2048, so its test comes first.
// Example: 600 samples give one cycle of 600, and 8192 give 2048.
int GuessedFrameSize(std::uint64_t length) {
  if (length == 0) return 0;
  if (length <= 4096) return static_cast<int>(length);
  if (length == 16384) return 256;
  if (length % 2048 == 0) return 2048;
  return 0;
}

// A source shorter than four bytes goes to the WAV reader, which refuses it.
wavefile::Result<Wavetable> ReadWavetable(wavefile::ByteSource& source, int frameSize) {
  std::array<unsigned char, 4> magic{};
  wavefile::Result<bool> whole = ReadExactly(source, 0, magic.data(), magic.size());
  if (!whole) return whole.error();
  if (whole.value() && std::memcmp(magic.data(), "vawt", 4) == 0) {
    return ReadWt(source, frameSize);
  }
  return ReadWav(source, frameSize);
}

wavefile::Result<Wavetable> ReadWavetableFile(const std::string& path, int frameSize) {
  wavefile::FileByteSource file;
  if (wavefile::Result<void> opened = file.Open(path); !opened) return opened.error();
  return ReadWavetable(file, frameSize);
}

// A negative size becomes 0 and is refused as FrameDoesNotDivide with detail 0. The result is a
// fresh table, so a question's `ask` and `choices` are dropped, and on refusal so are its samples.
Wavetable WithFrameSize(Wavetable table, int frameSize) {
  Wavetable sized = Sized(table.samples.size(), static_cast<std::uint64_t>(std::max(frameSize, 0)));
  if (sized.refusal == Refusal::None) sized.samples = std::move(table.samples);
  return sized;
}

// `detail` is formatted once for the refusals whose text needs it.
std::string RefusalText(const Wavetable& table) {
  const std::string n = std::to_string(table.detail);
  switch (table.refusal) {
    case Refusal::None:
      break;
    case Refusal::NotWavetable:
      return "neither a WAV file nor a .wt wavetable";
    case Refusal::UnsupportedSamples:
      return "samples other than 8-, 16-, 24- or 32-bit PCM or 32-bit float";
    case Refusal::MarkerZero:
      return "the clm chunk gives frames of 0 samples";
    case Refusal::MarkerTooLarge:
      return "the clm chunk gives frames of " + n + " samples, more than the file holds";
    case Refusal::MarkerNotNumber:
      return "the clm chunk's frame size is not a number";
    case Refusal::NoSamples:
      return "the file holds no samples";
    case Refusal::FrameDoesNotDivide:
      return "frames of " + n + " samples do not divide the samples";
    case Refusal::CountsDisagree:
      return "the .wt header's frame size and count do not match its " + n + " samples' size";
    case Refusal::DeclaredBeyondFile:
      return "a chunk of " + n + " bytes runs past the end of the file";
    case Refusal::TooManyFrames:
      return n + " frames, more than " + std::to_string(kMostFrames);
    case Refusal::TooLarge:
      return n + " bytes of samples, more than 64 MiB";
  }
  // The count comes from the samples a question keeps.
  if (table.ask) {
    std::string sizes;
    for (const int s : table.choices) sizes += (sizes.empty() ? "" : ", ") + std::to_string(s);
    return "the frame size cannot be told from " + std::to_string(table.samples.size()) +
           " samples; give one" + (sizes.empty() ? std::string() : " (" + sizes + " divide them)") +
           ", or the whole length for one cycle";
  }
  // An ok table has nothing to say.
  return "";
}

}  // namespace wavetablefile
