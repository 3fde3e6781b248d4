// Standard MIDI Files (formats 0 and 1) read into one list of channel messages in time order,
// each stamped with its frame at a sample rate.
//
// Every track and every channel is read. Running status is followed; SysEx (F0, F7) and the meta
// events other than tempo and end of track are skipped. The tracks are merged stably: at equal
// times, by track and then by place in the file. The tempo changes of any track apply to all
// (format 1 keeps them in the first track, but a file that puts them elsewhere means the same).
// A note-on with velocity 0 comes out as a note-off. Times are counted exactly, in integers, from
// the ticks and tempos, and rounded to the nearest frame only at the end, so a long file does
// not drift.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "midifile/midi_result.h"

namespace midifile {

// One channel message (note off/on, key pressure, control change, program change, channel
// pressure, pitch bend): `status` carries the channel; a message of two bytes has data2 == 0.
struct TimedEvent {
  std::uint64_t frame = 0;
  std::uint8_t status = 0, data1 = 0, data2 = 0;

  bool operator==(const TimedEvent&) const = default;
};

struct Song {
  std::vector<TimedEvent> events;
  std::uint64_t endFrame = 0;  // where the last track ends (its end-of-track event)
};

// The bounds that keep bad input from taking unbounded memory or time.
inline constexpr std::size_t kMaxMidiEvents = std::size_t{16} << 20;  // channel and tempo events
inline constexpr std::uint64_t kMaxMidiFileBytes = std::uint64_t{256} << 20;

// Reads `bytes` as a Standard MIDI File with frames at `sampleRate` samples per second.
Result<Song> ReadSong(std::span<const std::uint8_t> bytes, std::uint32_t sampleRate);

// Reads the regular file at `path` (UTF-8, passed to the system unchanged) the same way; a
// failure names the file.
Result<Song> ReadSongFile(const std::string& path, std::uint32_t sampleRate);

}  // namespace midifile
