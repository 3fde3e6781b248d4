/*
 * Turns a MidiError into one printable line; with an errno, the path follows the reason.
 */
#include "midifile/midi_result.h"

#include <cstring>

namespace midifile {

std::string MidiError::Text() const {
  if (systemError != 0) {
    return reason + (path.empty() ? "" : " " + path) + ": " + std::strerror(systemError);
  }
  return path.empty() ? reason : path + ": " + reason;
}

}  // namespace midifile
