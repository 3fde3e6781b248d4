// The MIDI file reader: frames from ticks and tempos, every kind of channel message, the merge of
// the tracks, and the files it refuses with a reason, never a crash.
#include "midifile/midi_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/midi_files.h"
#include "support/temp_dir.h"

namespace {

using midi_files::Bytes;
using midi_files::Cat;
using midi_files::Chunk;
using midi_files::EndOfTrack;
using midi_files::Header;
using midi_files::Tempo;
using midi_files::Track;
using midi_files::Vlq;
using midifile::Fault;
using midifile::TimedEvent;

// At 96 ticks per quarter: 120 bpm for two quarters, then 240 bpm. Notes at ticks 0, 96, 192
// and 288 (0, 0.5, 1 and 1.25 s); the last track ends at tick 480 (1.75 s).
const Bytes kFormat1 = Cat({
    Header(1, 2, 96),
    Track(Cat({Tempo(0, 500000), Tempo(192, 250000)}), 192),
    Track({0x00, 0x90, 0x3C, 0x64,   // note on
           0x60, 0x3C, 0x00,         // running status, velocity 0: a note-off
           0x60, 0x91, 0x40, 0x50,   // channel 2
           0x60, 0xB1, 0x07, 0x64},  // volume
          192),
});

// The same song in one track: the tempo events cancel running status.
const Bytes kFormat0 = Cat({
    Header(0, 1, 96),
    Track(Cat({Tempo(0, 500000),
               {0x00, 0x90, 0x3C, 0x64, 0x60, 0x3C, 0x00},
               Tempo(96, 250000),
               {0x00, 0x91, 0x40, 0x50, 0x60, 0xB1, 0x07, 0x64}}),
          192),
});

std::vector<TimedEvent> SongEvents(std::uint64_t half, std::uint64_t one, std::uint64_t more) {
  return {{0, 0x90, 0x3C, 0x64},
          {half, 0x80, 0x3C, 0},
          {one, 0x91, 0x40, 0x50},
          {more, 0xB1, 0x07, 0x64}};
}

TEST(MidiReader, StampsEachEventWithItsFrameFromTheTicksAndTheTempoMap) {
  const struct {
    const char* name;
    Bytes file;
    std::uint32_t rate;
    std::vector<TimedEvent> events;
    std::uint64_t endFrame;
  } cases[] = {
      {"format 1", kFormat1, 44100, SongEvents(22050, 44100, 55125), 77175},
      {"format 1", kFormat1, 48000, SongEvents(24000, 48000, 60000), 84000},
      {"format 0", kFormat0, 44100, SongEvents(22050, 44100, 55125), 77175},
      {"format 0", kFormat0, 48000, SongEvents(24000, 48000, 60000), 84000},
      // 480 ticks per quarter at the default 120 bpm: a tick is 1/960 s, 45.9375 frames at
      // 44100 Hz; tick 7 is 321.5625 frames.
      {"rounded",
       Cat({Header(0, 1, 480), Track({0x01, 0xC3, 0x05, 0x06, 0x06})}),
       44100,
       {{46, 0xC3, 0x05, 0}, {322, 0xC3, 0x06, 0}},
       322},
      // SMPTE: 25 frames of 40 ticks, 1000 ticks a second; the tempo does not count.
      {"SMPTE 25",
       Cat({Header(0, 1, 0xE728), Track(Cat({Tempo(0, 1000), {0x83, 0x74, 0x90, 0x3C, 0x64}}))}),
       44100,
       {{22050, 0x90, 0x3C, 0x64}},
       22050},
      // 29 is drop-frame: 30000/1001 frames a second, so 30 ticks of one frame are 1.001 s.
      {"SMPTE 29.97",
       Cat({Header(0, 1, 0xE301), Track({0x1E, 0x90, 0x3C, 0x64})}),
       48000,
       {{48048, 0x90, 0x3C, 0x64}},
       48048},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.rate));
    const midifile::Result<midifile::Song> song = midifile::ReadSong(c.file, c.rate);
    ASSERT_TRUE(song) << song.error().Text();
    EXPECT_EQ(song.value().events, c.events);
    EXPECT_EQ(song.value().endFrame, c.endFrame);
  }
}

TEST(MidiReader, KeepsEveryKindOfChannelMessageAndSkipsSysExAndMetaEvents) {
  const Bytes file = Cat(
      {Header(0, 1, 96), Track({0x00, 0x80, 0x3C, 0x40,                    // note off
                                0x00, 0xA0, 0x3C, 0x10,                    // key pressure
                                0x00, 0xF0, 0x03, 0x7E, 0x7F, 0xF7,        // SysEx
                                0x00, 0xB0, 0x07, 0x64,                    // control change
                                0x00, 0xF7, 0x02, 0xF3, 0x01,              // escaped bytes
                                0x00, 0xC5, 0x0A, 0x00, 0x0B,              // program, running
                                0x00, 0xFF, 0x01, 0x03, 'a',  'b',  'c',   // text
                                0x00, 0xDF, 0x30,                          // channel pressure
                                0x00, 0xE0, 0x00, 0x40, 0x60, 0x7F, 0x7F,  // pitch bend, running
                                0x00, 0x9E, 0x3C, 0x00})});                // velocity 0
  const midifile::Result<midifile::Song> song = midifile::ReadSong(file, 48000);
  ASSERT_TRUE(song) << song.error().Text();
  const std::vector<TimedEvent> expected = {
      {0, 0x80, 0x3C, 0x40}, {0, 0xA0, 0x3C, 0x10},     {0, 0xB0, 0x07, 0x64},
      {0, 0xC5, 0x0A, 0},    {0, 0xC5, 0x0B, 0},        {0, 0xDF, 0x30, 0},
      {0, 0xE0, 0x00, 0x40}, {24000, 0xE0, 0x7F, 0x7F}, {24000, 0x8E, 0x3C, 0x00},
  };
  EXPECT_EQ(song.value().events, expected);
}

TEST(MidiReader, MergesTracksStablyAndAppliesTempoChangesFromAnyTrack) {
  // 100 ticks per quarter. Both tracks set a tempo at tick 50; the later track's wins, so tick
  // 100 is 0.25 s + 50 ticks at 250000 us = 0.375 s (it would be 0.75 s at track 1's).
  const Bytes file = Cat({
      Header(1, 3, 100),
      Track({}),
      Chunk("XFIH", {1, 2, 3}),  // a chunk of another kind between the tracks
      Track(Cat({{0x00, 0x90, 0x3C, 0x64, 0x00, 0x3E, 0x64},
                 Tempo(50, 1000000),
                 {0x32, 0x80, 0x3C, 0x00}})),
      Track(Cat({{0x00, 0x91, 0x40, 0x64}, Tempo(50, 250000), {0x32, 0x81, 0x40, 0x00}})),
  });
  const midifile::Result<midifile::Song> song = midifile::ReadSong(file, 48000);
  ASSERT_TRUE(song) << song.error().Text();
  const std::vector<TimedEvent> expected = {
      {0, 0x90, 0x3C, 0x64},     {0, 0x90, 0x3E, 0x64},     {0, 0x91, 0x40, 0x64},
      {18000, 0x80, 0x3C, 0x00}, {18000, 0x81, 0x40, 0x00},
  };
  EXPECT_EQ(song.value().events, expected);
  EXPECT_EQ(song.value().endFrame, 18000u);
}

TEST(MidiReader, KeepsTrackOrderAndFileOrderAtEqualTimesInALongMerge) {
  // Two tracks of 40 notes each, 20 at tick 0 and 20 at tick 10: the merge must take track 1's
  // notes at a tick, in file order, before track 2's, however many there are.
  const auto notes = [](std::uint8_t first) {
    Bytes events;
    for (std::uint8_t k = 0; k < 40; ++k) {
      events.insert(events.end(),
                    {std::uint8_t(k == 20 ? 10 : 0), 0x90, std::uint8_t(first + k), 0x40});
    }
    return events;
  };
  const Bytes file = Cat({Header(1, 2, 96), Track(notes(0)), Track(notes(40))});
  const midifile::Result<midifile::Song> song = midifile::ReadSong(file, 96);
  ASSERT_TRUE(song) << song.error().Text();
  std::vector<int> order;
  for (const TimedEvent& e : song.value().events) order.push_back(e.data1);
  std::vector<int> expected;
  for (const int first : {0, 40, 20, 60}) {
    for (int k = 0; k < 20; ++k) expected.push_back(first + k);
  }
  EXPECT_EQ(order, expected);
}

TEST(MidiReader, RefusesFilesItCannotPlayWithTheirReason) {
  const auto one = [](const Bytes& events) { return Cat({Header(0, 1, 96), Track(events)}); };
  const struct {
    Bytes file;
    std::uint32_t rate;
    Fault fault;
    const char* reason;
  } cases[] = {
      {{}, 48000, Fault::NotMidi, "not a MIDI file"},
      {Chunk("RIFF", Bytes(20, 0)), 48000, Fault::NotMidi, "not a MIDI file"},
      {Cat({Header(2, 1, 96), Track({})}), 48000, Fault::Unsupported, "format 2 (independent"},
      {Cat({Header(3, 1, 96), Track({})}), 48000, Fault::Unsupported, "unknown format 3"},
      {Cat({Chunk("MThd", {0, 0}), Track({})}), 48000, Fault::Corrupt, "header chunk of 2 bytes"},
      {Header(1, 0, 96), 48000, Fault::Corrupt, "declares no tracks"},
      {Cat({Header(0, 2, 96), Track({}), Track({})}), 48000, Fault::Corrupt,
       "format 0 with 2 tracks"},
      {Cat({Header(0, 1, 0), Track({})}), 48000, Fault::Corrupt, "0 ticks per quarter note"},
      {Cat({Header(0, 1, 0xE928), Track({})}), 48000, Fault::Unsupported,
       "SMPTE division of 23 frames per second"},
      {Cat({Header(0, 1, 0xE700), Track({})}), 48000, Fault::Corrupt, "0 ticks per frame"},
      {one(Tempo(0, 0)), 48000, Fault::BadTempo, "tempo of 0 microseconds per quarter note"},
      {one({0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1}), 48000, Fault::Corrupt,
       "tempo event of 2 bytes (3 expected)"},
      {one({0x00, 0xF4}), 48000, Fault::Corrupt, "undefined status byte 0xF4 at byte 23"},
      {one({0x00, 0xFD}), 48000, Fault::Corrupt, "undefined status byte 0xFD"},
      {one({0x00, 0x3C, 0x40}), 48000, Fault::Corrupt, "data byte 0x3C with no status"},
      // SysEx ends running status.
      {one({0x00, 0x90, 0x3C, 0x40, 0x00, 0xF0, 0x01, 0xF7, 0x00, 0x3C, 0x00}), 48000,
       Fault::Corrupt, "data byte 0x3C with no status"},
      {one({0x00, 0x90, 0x3C, 0x90}), 48000, Fault::Corrupt, "followed by status byte 0x90"},
      {one({0x80, 0x80, 0x80, 0x80, 0x00}), 48000, Fault::Corrupt,
       "a delta time longer than four bytes"},
      {Cat({Header(0, 1, 96), Chunk("MTrk", {0x00, 0x90, 0x3C, 0x40})}), 48000, Fault::Truncated,
       "track 1 ends without its end-of-track event"},
      {one({0x00, 0xF0, 0x7F, 0x01}), 48000, Fault::Truncated, "ends inside a SysEx message"},
      {one({0x00, 0xFF, 0x01, 0x10, 'a'}), 48000, Fault::Truncated, "ends inside a meta event"},
      // One quarter note per tick at the slowest tempo: 2^28 ticks are 4.5e9 s, past 2^64
      // frames at the highest rate.
      {Cat({Header(0, 1, 1),
            Track(Cat({Tempo(0, 0xFFFFFF), Vlq(0x0FFFFFFF), {0x90, 0x3C, 0x40}}))}),
       0xFFFFFFFF, Fault::BadTempo, "the tempo puts tick 268435455 past the frames"},
      {kFormat0, 0, Fault::Unsupported, "a sample rate of 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const midifile::Result<midifile::Song> song = midifile::ReadSong(c.file, c.rate);
    ASSERT_FALSE(song);
    EXPECT_EQ(song.error().fault, c.fault);
    EXPECT_NE(song.error().Text().find(c.reason), std::string::npos) << song.error().Text();
  }
}

TEST(MidiReader, RefusesEveryTruncationOfAValidFile) {
  for (std::size_t size = 0; size < kFormat1.size(); ++size) {
    SCOPED_TRACE(size);
    const midifile::Result<midifile::Song> song =
        midifile::ReadSong(std::span(kFormat1).first(size), 44100);
    ASSERT_FALSE(song);
    EXPECT_EQ(song.error().fault, size < 8 ? Fault::NotMidi : Fault::Truncated);
    EXPECT_EQ(song.error().Text().rfind(size < 8 ? "not a MIDI file" : "truncated: ", 0), 0u)
        << song.error().Text();
  }
}

TEST(MidiReader, RefusesChunkAndEventLengthsThatDisagreeWithTheFile) {
  // The second track's chunk starts at byte 14 + 8 + 20; its body of 20 bytes at 50 ends with
  // the end-of-track event at 65 (delta), 67 (FF), 68 (2F) and 69 (its length).
  const std::size_t secondTrack = 42;
  ASSERT_EQ(std::string(kFormat1.begin() + secondTrack, kFormat1.begin() + secondTrack + 4),
            "MTrk");
  const auto withLength = [&](std::size_t at, std::uint32_t length) {
    Bytes file = kFormat1;
    const Bytes big = midi_files::Big32(length);
    std::copy(big.begin(), big.end(), file.begin() + static_cast<std::ptrdiff_t>(at) + 4);
    return file;
  };
  const struct {
    Bytes file;
    const char* reason;
  } cases[] = {
      {withLength(secondTrack, 19), "track 2 ends inside a meta event length at byte 69"},
      {withLength(secondTrack, 15), "track 2 ends without its end-of-track event"},
      {withLength(secondTrack, 5), "track 2 ends inside an event at byte 55"},
      {withLength(secondTrack, 21), "the chunk at byte 42 declares 21 bytes, past the end"},
      {withLength(secondTrack, 0xFFFFFFFF), "declares 4294967295 bytes, past the end"},
      {withLength(14, 20 + 8 + 20), "the header declares 2 tracks, the file holds 1"},
      {withLength(0, 0xFFFFFF00), "the header chunk ends past the end of the file"},
      {Cat({Header(0, 1, 96), Track(Cat({{0x00, 0xF0}, Vlq(0x0FFFFFFF), {0xF7}}))}),
       "track 1 ends inside a SysEx message"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const midifile::Result<midifile::Song> song = midifile::ReadSong(c.file, 44100);
    ASSERT_FALSE(song);
    EXPECT_EQ(song.error().fault, Fault::Truncated);
    EXPECT_NE(song.error().Text().find(c.reason), std::string::npos) << song.error().Text();
  }
}

TEST(MidiReader, ReadsAFileAsItReadsItsBytesAndNamesAFileItCannotRead) {
  TempDir dir;
  const std::string path = dir.Write("song.mid", kFormat1);
  const midifile::Result<midifile::Song> fromFile = midifile::ReadSongFile(path, 48000);
  ASSERT_TRUE(fromFile) << fromFile.error().Text();
  EXPECT_EQ(fromFile.value().events, SongEvents(24000, 48000, 60000));

  const struct {
    std::string path;
    Fault fault;
    std::string text;
  } cases[] = {
      {dir.File("none.mid"), Fault::CannotOpen,
       "cannot open " + dir.File("none.mid") + ": No such file or directory"},
      {dir.path().string(), Fault::CannotOpen, dir.path().string() + ": not a regular file"},
      {dir.Write("cut.mid", Bytes(kFormat1.begin(), kFormat1.end() - 1)), Fault::Truncated,
       dir.File("cut.mid") + ": truncated: "},
  };
  for (const auto& c : cases) {
    const midifile::Result<midifile::Song> song = midifile::ReadSongFile(c.path, 48000);
    ASSERT_FALSE(song) << c.path;
    EXPECT_EQ(song.error().fault, c.fault);
    EXPECT_EQ(song.error().Text().rfind(c.text, 0), 0u) << song.error().Text();
  }
}

TEST(MidiReader, ReadsAMillionEventsWithoutDrift) {
  // A note every tick at 480 ticks per quarter and 120 bpm: tick k is k * 45.9375 frames at
  // 44100 Hz, exactly, however far into the file.
  constexpr std::uint32_t kEvents = 1000000;
  Bytes events = {0x01, 0x90, 0x3C, 0x40};
  events.reserve(std::size_t{kEvents} * 3 + 8);
  for (std::uint32_t k = 2; k <= kEvents; ++k) {
    events.insert(events.end(), {0x01, 0x3C, std::uint8_t(k % 2 == 0 ? 0x00 : 0x40)});
  }
  const midifile::Result<midifile::Song> song =
      midifile::ReadSong(Cat({Header(0, 1, 480), Track(events)}), 44100);
  ASSERT_TRUE(song) << song.error().Text();
  ASSERT_EQ(song.value().events.size(), kEvents);
  for (std::uint64_t k = 1; k <= kEvents; ++k) {
    const TimedEvent& e = song.value().events[k - 1];
    const TimedEvent expected{(k * 459375 + 5000) / 10000, std::uint8_t(k % 2 ? 0x90 : 0x80), 0x3C,
                              std::uint8_t(k % 2 ? 0x40 : 0x00)};
    ASSERT_EQ(e, expected) << "event " << k;
  }
  EXPECT_EQ(song.value().endFrame, song.value().events.back().frame);
}

}  // namespace
