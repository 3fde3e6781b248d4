#include "sound/midi_input.h"

#include <rtmidi/RtMidi.h>

namespace sound {

namespace {

constexpr const char* kPortName = "Sonoquill";

void OnMessage(double, std::vector<unsigned char>* message, void* input) {
  if (message != nullptr) static_cast<MidiInput*>(input)->Receive(*message);
}

// RtMidi reports its failures here instead of throwing; the open below looks at the result.
void OnError(RtMidiError::Type, const std::string&, void*) {}

// The number of data bytes a channel message carries.
int DataBytes(std::uint8_t status) {
  switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
      return 1;
    default:
      return 2;
  }
}

}  // namespace

MidiInput::MidiInput(instrument::Engine& engine) : engine_(engine) {}

MidiInput::~MidiInput() {
  if (in_) {
    in_->cancelCallback();
    in_->closePort();
  }
}

bool MidiInput::Open(bool jackRuns) {
  const struct {
    RtMidi::Api api;
    const char* name;
    bool usable;
  } systems[] = {{RtMidi::LINUX_ALSA, "ALSA", true}, {RtMidi::UNIX_JACK, "JACK", jackRuns}};
  for (const auto& system : systems) {
    if (!system.usable) continue;
    try {
      // The client name differs from the sound stream's, which JACK would otherwise rename.
      auto in = std::make_unique<RtMidiIn>(system.api, "Sonoquill MIDI");
      in->setErrorCallback(&OnError, nullptr);
      in->ignoreTypes(true, true, true);
      in->setCallback(&OnMessage, this);
      in->openVirtualPort(kPortName);
      if (!in->isPortOpen() && system.api == RtMidi::UNIX_JACK) continue;
      in_ = std::move(in);
      system_ = system.name;
      return true;
    } catch (const RtMidiError&) {
      continue;  // no sequencer on this system
    }
  }
  return false;
}

audio::MidiInputState MidiInput::State() const {
  audio::MidiInputState state;
  state.available = in_ != nullptr;
  if (state.available) state.portName = std::string(kPortName) + " (" + system_ + ")";
  return state;
}

void MidiInput::Receive(const std::vector<unsigned char>& message) noexcept {
  std::size_t i = 0;
  while (i < message.size()) {
    std::uint8_t status = message[i];
    if (status >= 0xF0) {  // SysEx and system messages: nothing the instrument plays
      if (status < 0xF8) runningStatus_ = 0;
      return;
    }
    if (status & 0x80) {
      runningStatus_ = status;
      ++i;
    } else if (runningStatus_ != 0) {
      status = runningStatus_;
    } else {
      dropped_.fetch_add(1, std::memory_order_relaxed);  // data without a status
      return;
    }
    const int count = DataBytes(status);
    if (i + static_cast<std::size_t>(count) > message.size()) return;
    const std::uint8_t d1 = message[i];
    const std::uint8_t d2 = count == 2 ? message[i + 1] : 0;
    i += static_cast<std::size_t>(count);
    // Due at once: the next block of the stream plays it.
    if (!engine_.Queue(instrument::Engine::kMidiInput).Push({engine_.Now(), status, d1, d2})) {
      dropped_.fetch_add(1, std::memory_order_relaxed);
    }
  }
}

}  // namespace sound
