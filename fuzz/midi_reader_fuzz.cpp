// Fuzz target for the MIDI file reader: every input is read from memory at three rates. Whatever
// the bytes, a song holds only channel messages with data bytes below 0x80, in frame order up to
// its end, no more than the bytes could carry; and the rate changes the frames, nothing else.
#include <cstddef>
#include <cstdint>
#include <span>

#include "midifile/midi_reader.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

void CheckSong(const midifile::Result<midifile::Song>& r, std::size_t size) {
  if (!r) {
    Require(!r.error().reason.empty() && r.error().path.empty() && r.error().systemError == 0);
    return;
  }
  const midifile::Song& song = r.value();
  // Every event takes at least a delta time and one data byte.
  Require(song.events.size() <= size / 2);
  std::uint64_t last = 0;
  for (const midifile::TimedEvent& e : song.events) {
    Require(e.frame >= last && e.frame <= song.endFrame);
    last = e.frame;
    Require(e.status >= 0x80 && e.status < 0xF0 && e.data1 < 0x80 && e.data2 < 0x80);
    const bool twoBytes = (e.status & 0xE0) == 0xC0;
    Require(!twoBytes || e.data2 == 0);
    Require((e.status & 0xF0) != 0x90 || e.data2 != 0);  // velocity 0 comes out as a note-off
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const midifile::Result<midifile::Song> at44 = midifile::ReadSong(bytes, 44100);
  const midifile::Result<midifile::Song> at48 = midifile::ReadSong(bytes, 48000);
  const midifile::Result<midifile::Song> atMost = midifile::ReadSong(bytes, 0xFFFFFFFF);
  CheckSong(at44, size);
  CheckSong(at48, size);
  CheckSong(atMost, size);

  // Only a time too large to count in frames depends on the rate.
  Require(at44.ok() == at48.ok());
  if (!at44) {
    Require(at44.error().fault == at48.error().fault && at44.error().reason == at48.error().reason);
  }
  if (!atMost) {
    Require(atMost.error().fault == midifile::Fault::BadTempo || !at44);
  }
  if (at44 && at48) {
    const auto& slow = at44.value().events;
    const auto& fast = at48.value().events;
    Require(slow.size() == fast.size());
    for (std::size_t i = 0; i < slow.size(); ++i) {
      Require(slow[i].status == fast[i].status && slow[i].data1 == fast[i].data1 &&
              slow[i].data2 == fast[i].data2 && slow[i].frame <= fast[i].frame);
    }
    Require(at44.value().endFrame <= at48.value().endFrame);
  }
  return 0;
}
