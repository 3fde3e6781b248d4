// Standard MIDI Files built byte by byte, for the reader's tests and the command line's.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

namespace midi_files {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

inline Bytes Big32(std::uint32_t v) {
  return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
}

// A variable-length number.
inline Bytes Vlq(std::uint32_t v) {
  Bytes out{std::uint8_t(v & 0x7F)};
  while (v >>= 7) out.insert(out.begin(), std::uint8_t(0x80 | (v & 0x7F)));
  return out;
}

// A chunk whose length field is `size`, or the body's own length.
inline Bytes Chunk(const char* id, const Bytes& body, std::optional<std::uint32_t> size = {}) {
  Bytes out(id, id + 4);
  const Bytes length = Big32(size ? *size : static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), length.begin(), length.end());
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

inline Bytes Header(std::uint16_t format, std::uint16_t tracks, std::uint16_t division) {
  return Chunk("MThd", {std::uint8_t(format >> 8), std::uint8_t(format), std::uint8_t(tracks >> 8),
                        std::uint8_t(tracks), std::uint8_t(division >> 8), std::uint8_t(division)});
}

// A tempo meta event after `delta` ticks.
inline Bytes Tempo(std::uint32_t delta, std::uint32_t microseconds) {
  return Cat({Vlq(delta),
              {0xFF, 0x51, 0x03, std::uint8_t(microseconds >> 16), std::uint8_t(microseconds >> 8),
               std::uint8_t(microseconds)}});
}

inline Bytes EndOfTrack(std::uint32_t delta = 0) {
  return Cat({Vlq(delta), {0xFF, 0x2F, 0x00}});
}

// A track chunk of `events`, its end-of-track event added.
inline Bytes Track(const Bytes& events, std::uint32_t endDelta = 0) {
  return Chunk("MTrk", Cat({events, EndOfTrack(endDelta)}));
}

}  // namespace midi_files
