#include "wavefile/wave_loader.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "wavefile/riff_reader.h"

namespace wavefile {

namespace {

constexpr std::uint64_t kFormatBytes = 18;

// Field of the fmt bytes, little-endian; 0 unless all of its bytes were read.
std::uint32_t Field(const std::array<unsigned char, kFormatBytes>& b, std::uint64_t have,
                    std::size_t offset, std::size_t size) {
  if (offset + size > have) return 0;
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < size; ++i) v |= static_cast<std::uint32_t>(b[offset + i]) << (8 * i);
  return v;
}

audio::WaveFormatEx DecodeFormat(const std::array<unsigned char, kFormatBytes>& b,
                                 std::uint64_t have) {
  audio::WaveFormatEx f;
  f.wFormatTag = static_cast<std::uint16_t>(Field(b, have, 0, 2));
  f.nChannels = static_cast<std::uint16_t>(Field(b, have, 2, 2));
  f.nSamplesPerSec = Field(b, have, 4, 4);
  f.nAvgBytesPerSec = Field(b, have, 8, 4);
  f.nBlockAlign = static_cast<std::uint16_t>(Field(b, have, 12, 2));
  f.wBitsPerSample = static_cast<std::uint16_t>(Field(b, have, 14, 2));
  f.cbSize = static_cast<std::uint16_t>(Field(b, have, 16, 2));
  return f;
}

// Makes the fresh memory under `bytes` bytes at `at` ready to be written in one call, before a
// read fills it. Each page is cleared and mapped on its first touch either way; a read that meets
// each page unmapped pays a fault per page besides: a tenth to a quarter of Open's system time
// here. Where the kernel cannot do it (before Linux 5.14), the read's faults do the work.
void Populate(unsigned char* at, std::uint64_t bytes) {
#ifdef MADV_POPULATE_WRITE
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(at) + page - 1) & ~(page - 1);
  const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(at) + bytes) & ~(page - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
  (void)at;
  (void)bytes;
#endif
}

// Reads `bytes` bytes at `offset` into `out` in pieces; the bytes read up to the first short
// piece (the end of the file), or the failure of a piece before it.
//
// Every page of a fresh buffer is cleared by the kernel when it is first touched, here by the
// read's copy into it, and clearing costs about as much as the copy. So where there is a second
// core, a helper thread reads every other piece beside this one, which halves the time a large
// file takes. Progress is told from this thread only, between its own pieces.
Result<std::uint64_t> ReadInPieces(ByteSource& source, std::uint64_t offset, unsigned char* out,
                                   std::uint64_t bytes, const Progress& progress) {
  const std::uint64_t pieces = (bytes + kLoadPieceBytes - 1) / kLoadPieceBytes;
  std::vector<Result<std::uint64_t>> got(static_cast<std::size_t>(pieces), std::uint64_t{0});
  std::atomic<std::uint64_t> next{0};
  std::atomic<std::uint64_t> done{0};
  std::atomic<bool> stop{false};
  const auto readPieces = [&](bool tell) {
    for (;;) {
      if (stop.load(std::memory_order_relaxed)) return;
      const std::uint64_t k = next.fetch_add(1, std::memory_order_relaxed);
      if (k >= pieces) return;
      const std::uint64_t at = k * kLoadPieceBytes;
      const std::uint64_t want = std::min(kLoadPieceBytes, bytes - at);
      Populate(out + at, want);
      Result<std::uint64_t> n = source.ReadAt(offset + at, out + at, want);
      // A failed or short piece ends the read; the pieces after it are not needed.
      if (!n || n.value() < want) stop.store(true, std::memory_order_relaxed);
      got[static_cast<std::size_t>(k)] = std::move(n);
      const std::uint64_t total = done.fetch_add(want, std::memory_order_relaxed) + want;
      if (tell && progress) progress(total, bytes);
    }
  };
  {
    std::jthread helper;
    if (pieces > 1 && std::thread::hardware_concurrency() > 1) {
      try {
        helper = std::jthread(readPieces, false);
      } catch (const std::system_error&) {
        // No thread to be had: this thread reads every piece.
      }
    }
    // Should the progress callback throw, the helper stops at its next piece and is joined.
    struct StopOnExit {
      std::atomic<bool>& stop;
      ~StopOnExit() { stop.store(true, std::memory_order_relaxed); }
    } stopOnExit{stop};
    readPieces(true);
  }
  std::uint64_t read = 0;
  for (std::size_t k = 0; k < got.size(); ++k) {
    if (!got[k]) return got[k].error();
    read += got[k].value();
    if (got[k].value() < std::min(kLoadPieceBytes, bytes - k * kLoadPieceBytes)) break;
  }
  if (progress) progress(read, bytes);
  return read;
}

void ToNativeOrder(SampleVector& samples) {
  if constexpr (std::endian::native == std::endian::big) {
    for (std::int16_t& s : samples) {
      const auto u = static_cast<std::uint16_t>(s);
      s = static_cast<std::int16_t>(static_cast<std::uint16_t>((u >> 8) | (u << 8)));
    }
  }
}

}  // namespace

Result<LoadedWave> LoadWave(ByteSource& source, const Progress& progress) {
  RiffReader reader(source);
  // A chunk that is not there, named after the step of the walk that missed it (and by its
  // identifier, for the commands' own words); a failed read keeps the system's reason.
  const auto missing = [](FileError error, const char* chunk, const char* what) {
    if (error.fault == Fault::ChunkNotFound) {
      error.action = what;
      error.chunk = chunk;
    }
    return error;
  };
  Result<RiffChunk> riff = reader.FindRiff();
  if (!riff) return missing(riff.error(), "RIFF", "not a RIFF WAVE file (no RIFF chunk):");
  Result<RiffChunk> fmt = reader.FindChunk(MakeFourCC("fmt"), riff.value());
  if (!fmt) return missing(fmt.error(), "fmt ", "no \"fmt \" chunk in the RIFF chunk of");
  std::array<unsigned char, kFormatBytes> formatBytes{};
  const Result<std::uint64_t> got =
      reader.Read(formatBytes.data(), std::min<std::uint64_t>(fmt.value().cksize, kFormatBytes));
  // As with the chunk's size, what the read says is not checked: fields it did not fill are 0,
  // and the format checks below refuse what is missing.
  LoadedWave wave;
  wave.format = DecodeFormat(formatBytes, got ? got.value() : 0);
  reader.Ascend(fmt.value());
  Result<RiffChunk> data = reader.FindChunk(MakeFourCC("data"), riff.value());
  if (!data) {
    return missing(data.error(), "data", "no \"data\" chunk after the \"fmt \" chunk in");
  }

  const audio::WaveFormatEx& f = wave.format;
  const auto refuse = [&](Fault fault, std::string why) {
    return FileError{fault, std::move(why), source.Name(), 0, 0};
  };
  if (f.wBitsPerSample != 16) return refuse(Fault::NotSixteenBit, "not 16 bits per sample:");
  if (f.nSamplesPerSec > kMaxWaveRate) return refuse(Fault::RateTooHigh, "rate above 48000 Hz:");
  if (f.nSamplesPerSec == 0) return refuse(Fault::RateZero, "rate of 0 Hz:");
  if (f.nChannels != 1 && f.nChannels != 2) {
    return refuse(Fault::UnsupportedChannels, "neither mono nor stereo:");
  }

  // A chunk that claims more than the file holds yields what the file holds.
  const auto present =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(data.value().cksize, reader.Remaining()));
  try {
    const std::size_t values = (static_cast<std::size_t>(present) + 1) / 2;
    // The resize leaves the values to the read. The buffer is held in the system's small pages,
    // without advice for huge ones: on a virtual machine that hands free memory back to its host,
    // a huge page comes from the memory handed back, and each of its small pages then faults in
    // the host on its first touch; a large Open took five times as long with the advice.
    wave.data.resize(values);
  } catch (const std::bad_alloc&) {
    return refuse(Fault::OutOfMemory, "not enough memory for the data of");
  } catch (const std::length_error&) {
    return refuse(Fault::OutOfMemory, "not enough memory for the data of");
  }
  auto* out = reinterpret_cast<unsigned char*>(wave.data.data());
  Result<std::uint64_t> read = ReadInPieces(source, reader.Position(), out, present, progress);
  if (!read) return read.error();
  wave.dataBytes = static_cast<std::uint32_t>(read.value());
  wave.data.resize((static_cast<std::size_t>(wave.dataBytes) + 1) / 2);
  // An odd byte count leaves half of the last value unread.
  if ((wave.dataBytes & 1u) != 0) out[wave.dataBytes] = 0;
  ToNativeOrder(wave.data);
  return wave;
}

Result<LoadedWave> LoadWaveFile(const std::string& path, const Progress& progress) {
  FileByteSource file;
  if (Result<void> opened = file.Open(path); !opened) return opened.error();
  return LoadWave(file, progress);
}

}  // namespace wavefile
