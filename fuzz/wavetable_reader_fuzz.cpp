// Fuzz target for the wavetable readers: every input goes through the WAV (libsndfile and our own
// chunk walk) and .wt readers from memory, as the import reads a file. Whatever the bytes, a
// table must cut its samples into whole frames within the limits, a question must offer only
// sizes that divide, and a refusal must hold nothing.
#include <cstddef>
#include <cstdint>

#include "support/memory_byte_source.h"
#include "wavetablefile/wavetable_reader.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

void CheckTable(const wavetablefile::Wavetable& t) {
  if (t.refusal != wavetablefile::Refusal::None) {
    Require(t.samples.empty() && !t.ask);
    Require(!wavetablefile::RefusalText(t).empty());
    return;
  }
  Require(!t.samples.empty());
  if (t.ask) {
    Require(t.frameSize == 0);
    for (const int size : t.choices) {
      Require(t.samples.size() % static_cast<std::size_t>(size) == 0);
      Require(t.samples.size() / static_cast<std::size_t>(size) <= wavetablefile::kMostFrames);
    }
    return;
  }
  Require(t.frameSize > 0);
  Require(t.samples.size() % static_cast<std::size_t>(t.frameSize) == 0);
  Require(t.FrameCount() >= 1 && t.FrameCount() <= wavetablefile::kMostFrames);
  Require(t.samples.size() * 2 <= wavetablefile::kMostSampleBytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemoryByteSource memory(data, size);
  // The first byte, when there is one, also tries a frame size given as --frame gives it.
  for (const int frameSize : {0, size > 0 ? static_cast<int>(data[0]) + 1 : 0}) {
    const wavefile::Result<wavetablefile::Wavetable> read =
        wavetablefile::ReadWavetable(memory, frameSize);
    Require(read.ok());  // memory never fails to read
    CheckTable(read.value());
    if (read.value().ask) {
      for (const int choice : read.value().choices) {
        CheckTable(wavetablefile::WithFrameSize(read.value(), choice));
      }
      CheckTable(wavetablefile::WithFrameSize(read.value(),
                                              static_cast<int>(read.value().samples.size())));
    }
  }
  return 0;
}
