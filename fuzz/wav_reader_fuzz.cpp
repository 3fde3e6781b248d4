// Fuzz target for the WAV reader: every input goes through the loader of the Open command from
// memory (the loader reads a file through the same byte source interface; a file per input would
// cost most of the run in system calls), and a loaded file is written back through the Save
// writer. Whatever the bytes, the result must describe only bytes that exist and only formats the
// program accepts.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/memory_byte_source.h"
#include "wavefile/riff_reader.h"
#include "wavefile/wave_loader.h"
#include "wavefile/wave_writer.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

void CheckResult(const wavefile::Result<wavefile::LoadedWave>& r, std::size_t size) {
  if (!r) {
    // A failed walk carries the walk's code; every other failure carries none.
    const bool walk = r.error().fault == wavefile::Fault::ChunkNotFound;
    Require(walk == (r.error().chunkResult == wavefile::kRiffChunkNotFound));
    return;
  }
  const wavefile::LoadedWave& w = r.value();
  Require(w.dataBytes <= size);
  Require(w.data.size() == (static_cast<std::size_t>(w.dataBytes) + 1) / 2);
  Require(w.format.wBitsPerSample == 16);
  Require(w.format.nChannels == 1 || w.format.nChannels == 2);
  Require(w.format.nSamplesPerSec >= 1 && w.format.nSamplesPerSec <= wavefile::kMaxWaveRate);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemoryByteSource memory(data, size);
  const wavefile::Result<wavefile::LoadedWave> fromMemory = wavefile::LoadWave(memory);
  CheckResult(fromMemory, size);

  if (fromMemory) {
    const wavefile::LoadedWave& w = fromMemory.value();
    const int channels = w.format.nChannels;
    const wavefile::WaveParams params{
        static_cast<std::int32_t>(w.format.nSamplesPerSec), 16, channels,
        static_cast<std::int32_t>(w.dataBytes / 2 / static_cast<unsigned>(channels))};
    // One writer for the whole run: it keeps its buffer, which a new one would allocate and clear
    // for every input.
    static wavefile::WaveWriter writer;
    if (channels == 2) {
      writer.WriteWaveHeaderStereo(params, "/dev/null");
    } else {
      writer.WriteWaveHeaderMono(params, "/dev/null");
    }
    writer.WriteWaveSamples(std::span(w.data).first(static_cast<std::size_t>(params.frameCount) *
                                                    static_cast<std::size_t>(channels)));
    // Writing a loaded file to /dev/null cannot fail.
    Require(writer.CloseWaveFile().ok());
  }
  return 0;
}
