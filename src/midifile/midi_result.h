// How the MIDI file reader says that a file cannot be played: a value, or one reason in a few
// English words that the command line prints as it is.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace midifile {

// What kind of failure it is.
enum class Fault {
  CannotOpen,   // not a regular file that can be read
  ReadFailed,   // the system refused a read
  TooLarge,     // more bytes or events than the reader holds
  NotMidi,      // no header chunk at the start
  Truncated,    // the file ends before what its chunks or events declare
  Corrupt,      // bytes that no Standard MIDI File holds
  Unsupported,  // a valid file of a kind that is not played (format 2, an unknown frame rate)
  BadTempo,     // a tempo of zero, or one that makes a time too large to count in frames
};

struct MidiError {
  Fault fault = Fault::Corrupt;
  std::string reason;   // "truncated: track 2 ends inside an event at byte 310"
  std::string path;     // empty for bytes read from memory
  int systemError = 0;  // errno when the system refused; 0 otherwise

  // "song.mid: truncated: ...", or "cannot open song.mid: No such file or directory".
  std::string Text() const;
};

// A value, or the reason there is none.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(MidiError error) : state_(std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  const MidiError& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, MidiError> state_;
};

}  // namespace midifile
