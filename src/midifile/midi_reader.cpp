#include "midifile/midi_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>

namespace midifile {

namespace {

// Times are counted exactly as tick-microseconds; the largest (2^55 ticks of 2^24 us, times a rate
// and the 29.97 fps factor) stays far below 2^128.
__extension__ typedef unsigned __int128 Wide;

constexpr std::uint32_t kDefaultTempo = 500000;  // microseconds per quarter note: 120 bpm

MidiError Fail(Fault fault, std::string reason) {
  return {fault, std::move(reason), "", 0};
}

std::string Hex(unsigned value) {
  static const char digits[] = "0123456789ABCDEF";
  return std::string("0x") + digits[(value >> 4) & 15] + digits[value & 15];
}

std::uint32_t Big(std::span<const std::uint8_t> bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

struct Tempo {
  std::uint64_t tick;
  std::uint32_t microseconds;  // per quarter note
};

// How ticks become frames: frame = round(time * rate * multiplier / divisor), where time is the
// sum of ticks times the tempo in force (quarter-note divisions) or the ticks alone (SMPTE).
struct Clock {
  bool usesTempo = true;
  std::uint64_t multiplier = 1;
  std::uint64_t divisor = 1;
};

// The channel messages, tempo changes and end of one track chunk.
class TrackReader {
 public:
  TrackReader(std::span<const std::uint8_t> bytes, std::size_t begin, std::size_t end, int number,
              std::vector<TimedEvent>& events, std::vector<Tempo>& tempos)
      : bytes_(bytes),
        at_(begin),
        end_(end),
        track_(" track " + std::to_string(number)),
        events_(events),
        tempos_(tempos) {}

  // The tick of the track's end, or why the track cannot be read.
  Result<std::uint64_t> Read() {
    std::uint64_t tick = 0;
    std::uint8_t running = 0;
    while (at_ < end_) {
      const std::optional<std::uint32_t> delta = Number("a delta time");
      if (!delta) return *error_;
      tick += *delta;
      if (at_ == end_) return Cut("an event");
      std::uint8_t status = bytes_[at_];
      if (status < 0x80) {
        if (running == 0) {
          return Fail(Fault::Corrupt,
                      "data byte " + Hex(status) + " with no status before it" + Where());
        }
        status = running;
      } else {
        ++at_;
      }
      if (status < 0xF0) {
        running = status;
        const std::size_t size = (status & 0xE0) == 0xC0 ? 1 : 2;  // program change, pressure
        if (end_ - at_ < size) return Cut("an event");
        const std::uint8_t data1 = bytes_[at_];
        const std::uint8_t data2 = size == 2 ? bytes_[at_ + 1] : std::uint8_t{0};
        if ((data1 | data2) >= 0x80) {
          return Fail(Fault::Corrupt, "status " + Hex(status) + " followed by status byte " +
                                          Hex(data1 >= 0x80 ? data1 : data2) +
                                          Where(at_ + (data1 >= 0x80 ? 0 : 1)));
        }
        at_ += size;
        if (events_.size() + tempos_.size() >= kMaxMidiEvents) return TooMany();
        const bool silentNoteOn = (status & 0xF0) == 0x90 && data2 == 0;
        const auto kind = silentNoteOn ? std::uint8_t(0x80 | (status & 0x0F)) : status;
        events_.push_back({tick, kind, data1, data2});
      } else if (status == 0xF0 || status == 0xF7) {
        running = 0;  // SysEx cancels running status
        const std::optional<std::uint32_t> length = Number("a SysEx length");
        if (!length) return *error_;
        if (*length > end_ - at_) return Cut("a SysEx message");
        at_ += *length;
      } else if (status == 0xFF) {
        running = 0;  // and so does a meta event
        if (at_ == end_) return Cut("a meta event");
        const std::uint8_t type = bytes_[at_++];
        const std::optional<std::uint32_t> length = Number("a meta event length");
        if (!length) return *error_;
        if (*length > end_ - at_) return Cut("a meta event");
        if (type == 0x2F) return tick;  // end of track: what follows in the chunk is not read
        if (type == 0x51) {
          if (*length != 3) {
            return Fail(Fault::Corrupt, "tempo event of " + std::to_string(*length) +
                                            " bytes (3 expected)" + Where());
          }
          const std::uint32_t microseconds = Big(bytes_, at_, 3);
          if (microseconds == 0) {
            return Fail(Fault::BadTempo, "tempo of 0 microseconds per quarter note" + Where());
          }
          if (events_.size() + tempos_.size() >= kMaxMidiEvents) return TooMany();
          tempos_.push_back({tick, microseconds});
        }
        at_ += *length;
      } else {
        return Fail(Fault::Corrupt, "undefined status byte " + Hex(status) + Where(at_ - 1));
      }
    }
    return Fail(Fault::Truncated, "truncated:" + track_ + " ends without its end-of-track event");
  }

 private:
  // A variable-length number of at most four bytes.
  std::optional<std::uint32_t> Number(const char* what) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      if (at_ == end_) {
        error_ = Cut(what);
        return std::nullopt;
      }
      const std::uint8_t byte = bytes_[at_++];
      value = value << 7 | (byte & 0x7Fu);
      if (byte < 0x80) return value;
    }
    error_ = Fail(Fault::Corrupt, std::string(what) + " longer than four bytes" + Where());
    return std::nullopt;
  }

  // Where in the file a fault lies, by default at the next byte to read.
  std::string Where() const { return Where(at_); }
  std::string Where(std::size_t at) const {
    return " at byte " + std::to_string(at) + " of" + track_;
  }

  MidiError Cut(const std::string& what) const {
    return Fail(Fault::Truncated,
                "truncated:" + track_ + " ends inside " + what + " at byte " + std::to_string(at_));
  }

  MidiError TooMany() const {
    return Fail(Fault::TooLarge,
                "more than " + std::to_string(kMaxMidiEvents) + " events" + Where());
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t at_;
  const std::size_t end_;
  const std::string track_;
  std::vector<TimedEvent>& events_;
  std::vector<Tempo>& tempos_;
  std::optional<MidiError> error_;
};

// The header's division as a clock, or why it is refused.
Result<Clock> ClockOf(std::uint32_t division, std::uint32_t sampleRate) {
  Clock clock;
  if (division & 0x8000) {
    // SMPTE: the high byte is minus the frames per second, the low byte the ticks per frame;
    // 29 is 30 drop-frame, which runs at 30000/1001 frames per second.
    const int fps = 256 - static_cast<int>(division >> 8);
    const std::uint32_t ticksPerFrame = division & 0xFF;
    if (fps != 24 && fps != 25 && fps != 29 && fps != 30) {
      return Fail(Fault::Unsupported, "SMPTE division of " + std::to_string(fps) +
                                          " frames per second (24, 25, 29 or 30 expected)");
    }
    if (ticksPerFrame == 0) return Fail(Fault::Corrupt, "SMPTE division of 0 ticks per frame");
    clock.usesTempo = false;
    clock.multiplier = std::uint64_t{sampleRate} * (fps == 29 ? 1001 : 1);
    clock.divisor = std::uint64_t{ticksPerFrame} * (fps == 29 ? 30000 : std::uint64_t(fps));
  } else {
    if (division == 0) return Fail(Fault::Corrupt, "division of 0 ticks per quarter note");
    clock.multiplier = sampleRate;
    clock.divisor = std::uint64_t{division} * 1000000;
  }
  return clock;
}

// Gives each event (its frame field holding its tick) its frame, the tempo changes applied in
// order; and the frame of `endTick`.
Result<std::uint64_t> StampFrames(std::vector<TimedEvent>& events, const std::vector<Tempo>& tempos,
                                  const Clock& clock, std::uint64_t endTick) {
  Wide elapsed = 0;  // tick-microseconds up to `from` (ticks alone for SMPTE)
  std::uint64_t from = 0;
  std::uint32_t tempo = clock.usesTempo ? kDefaultTempo : 1;
  std::size_t next = 0;
  const auto frameAt = [&](std::uint64_t tick) -> std::optional<std::uint64_t> {
    for (; clock.usesTempo && next < tempos.size() && tempos[next].tick <= tick; ++next) {
      elapsed += Wide{tempos[next].tick - from} * tempo;
      from = tempos[next].tick;
      tempo = tempos[next].microseconds;
    }
    const Wide time = elapsed + Wide{tick - from} * tempo;
    const Wide frame = (time * clock.multiplier + clock.divisor / 2) / clock.divisor;
    if (frame > std::numeric_limits<std::uint64_t>::max()) return std::nullopt;
    return static_cast<std::uint64_t>(frame);
  };
  const auto tooLate = [](std::uint64_t tick) {
    return Fail(Fault::BadTempo, "the tempo puts tick " + std::to_string(tick) +
                                     " past the frames a 64-bit count holds");
  };
  for (TimedEvent& event : events) {
    const std::optional<std::uint64_t> frame = frameAt(event.frame);
    if (!frame) return tooLate(event.frame);
    event.frame = *frame;
  }
  const std::optional<std::uint64_t> end = frameAt(endTick);
  if (!end) return tooLate(endTick);
  return *end;
}

}  // namespace

Result<Song> ReadSong(std::span<const std::uint8_t> bytes, std::uint32_t sampleRate) {
  if (sampleRate == 0) return Fail(Fault::Unsupported, "a sample rate of 0");
  if (bytes.size() > kMaxMidiFileBytes) {
    return Fail(Fault::TooLarge, "larger than " + std::to_string(kMaxMidiFileBytes >> 20) + " MiB");
  }
  const auto isId = [&](std::size_t at, const char* id) {
    return std::equal(id, id + 4, bytes.begin() + static_cast<std::ptrdiff_t>(at));
  };
  if (bytes.size() < 8 || !isId(0, "MThd")) {
    return Fail(Fault::NotMidi, "not a MIDI file (it does not start with an MThd header)");
  }
  const std::uint32_t headerSize = Big(bytes, 4, 4);
  if (headerSize < 6) {
    return Fail(Fault::Corrupt,
                "header chunk of " + std::to_string(headerSize) + " bytes (6 expected)");
  }
  if (headerSize > bytes.size() - 8) {
    return Fail(Fault::Truncated, "truncated: the header chunk ends past the end of the file");
  }
  const std::uint32_t format = Big(bytes, 8, 2);
  const std::uint32_t trackCount = Big(bytes, 10, 2);
  if (format == 2) {
    return Fail(Fault::Unsupported,
                "format 2 (independent sequences) is not played; formats 0 and 1 are");
  }
  if (format > 2) return Fail(Fault::Unsupported, "unknown format " + std::to_string(format));
  if (trackCount == 0) return Fail(Fault::Corrupt, "a header that declares no tracks");
  if (format == 0 && trackCount != 1) {
    return Fail(Fault::Corrupt,
                "format 0 with " + std::to_string(trackCount) + " tracks (one expected)");
  }
  Result<Clock> clock = ClockOf(Big(bytes, 12, 2), sampleRate);
  if (!clock) return clock.error();

  Song song;
  std::vector<Tempo> tempos;
  std::uint64_t endTick = 0;
  std::size_t at = 8 + std::size_t{headerSize};
  for (std::uint32_t track = 1; track <= trackCount;) {
    if (at == bytes.size()) {
      return Fail(Fault::Truncated, "truncated: the header declares " + std::to_string(trackCount) +
                                        " tracks, the file holds " + std::to_string(track - 1));
    }
    if (bytes.size() - at < 8) {
      return Fail(Fault::Truncated,
                  "truncated: a chunk header cut short at byte " + std::to_string(at));
    }
    const std::uint32_t size = Big(bytes, at + 4, 4);
    if (size > bytes.size() - at - 8) {
      return Fail(Fault::Truncated, "truncated: the chunk at byte " + std::to_string(at) +
                                        " declares " + std::to_string(size) +
                                        " bytes, past the end of the file");
    }
    // Chunks of other types may stand between the tracks; they are skipped.
    if (isId(at, "MTrk")) {
      TrackReader reader(bytes, at + 8, at + 8 + size, static_cast<int>(track), song.events,
                         tempos);
      Result<std::uint64_t> end = reader.Read();
      if (!end) return end.error();
      endTick = std::max(endTick, end.value());
      ++track;
    }
    at += 8 + std::size_t{size};
  }
  // One list in time order; at equal times the earlier track first, then the file's order. (The
  // frame field holds the tick until the frames are stamped.)
  std::stable_sort(song.events.begin(), song.events.end(),
                   [](const TimedEvent& a, const TimedEvent& b) { return a.frame < b.frame; });
  // The last tempo set at a tick wins: tracks in order, then the file's order.
  std::stable_sort(tempos.begin(), tempos.end(),
                   [](const Tempo& a, const Tempo& b) { return a.tick < b.tick; });
  Result<std::uint64_t> endFrame = StampFrames(song.events, tempos, clock.value(), endTick);
  if (!endFrame) return endFrame.error();
  song.endFrame = endFrame.value();
  return song;
}

Result<Song> ReadSongFile(const std::string& path, std::uint32_t sampleRate) {
  const auto fail = [&](Fault fault, std::string reason, int systemError) {
    return MidiError{fault, std::move(reason), path, systemError};
  };
  // Non-blocking, so that opening a FIFO does not wait for a writer; it is refused below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail(Fault::CannotOpen, "cannot open", errno);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) return fail(Fault::CannotOpen, "cannot open", errno);
  if (!S_ISREG(info.st_mode)) return fail(Fault::CannotOpen, "not a regular file", 0);
  if (static_cast<std::uint64_t>(info.st_size) > kMaxMidiFileBytes) {
    return fail(Fault::TooLarge, "larger than " + std::to_string(kMaxMidiFileBytes >> 20) + " MiB",
                0);
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(Fault::ReadFailed, "cannot read", errno);
    if (got == 0) break;  // the file shrank while it was read
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  Result<Song> song = ReadSong(bytes, sampleRate);
  if (!song) {
    MidiError error = song.error();
    error.path = path;
    return error;
  }
  return song;
}

}  // namespace midifile
