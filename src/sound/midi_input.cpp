#include "sound/midi_input.h"

#include <rtmidi/RtMidi.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

namespace sound {

namespace {

constexpr const char* kPortName = "Sonoquill";

void OnMessage(double, std::vector<unsigned char>* message, void* input) {
  if (message != nullptr) static_cast<MidiInput*>(input)->Receive(*message);
}

// RtMidi reports its failures here instead of printing them; the open below looks at the flag.
void OnError(RtMidiError::Type, const std::string&, void* failed) {
  static_cast<std::atomic<bool>*>(failed)->store(true);
}

// The ALSA sequencer's device: without it (no ALSA kernel sound at all) there is nothing to try,
// and RtMidi would print its failure before it could be asked not to.
bool HasSequencer() {
  return access("/dev/snd/seq", R_OK | W_OK) == 0;
}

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

constexpr const char* kJackPort = "Sonoquill MIDI:Sonoquill";

}  // namespace

MidiInput::MidiInput() = default;

MidiInput::~MidiInput() {
  Close();
}

void MidiInput::Close() {
  if (in_) {
    in_->cancelCallback();
    in_->closePort();
    in_.reset();
  }
  sink_.store(nullptr, std::memory_order_release);
  graph_ = nullptr;
  lastConnections_.clear();
}

bool MidiInput::Open(audio::MidiSink& sink, const JackGraph* graph) {
  if (in_) return true;
  const bool jackRuns = graph != nullptr && graph->IsOpen();
  const struct {
    RtMidi::Api api;
    const char* name;
    bool usable;
  } systems[] = {{RtMidi::LINUX_ALSA, "ALSA", HasSequencer()},
                 {RtMidi::UNIX_JACK, "JACK", jackRuns}};
  for (const auto& system : systems) {
    if (!system.usable) continue;
    try {
      // The client name differs from the sound stream's, which JACK would otherwise rename.
      auto in = std::make_unique<RtMidiIn>(system.api, "Sonoquill MIDI");
      std::atomic<bool> failed{false};
      in->setErrorCallback(&OnError, &failed);
      in->ignoreTypes(true, true, true);
      sink_.store(&sink, std::memory_order_release);
      in->setCallback(&OnMessage, this);
      in->openVirtualPort(kPortName);
      in->setErrorCallback(nullptr, nullptr);
      if (failed.load()) continue;
      in_ = std::move(in);
      system_ = system.name;
      if (system.api == RtMidi::UNIX_JACK) graph_ = graph;
      return true;
    } catch (const RtMidiError&) {
      continue;  // no sequencer on this system
    }
  }
  return false;
}

std::vector<std::string> MidiInput::Connections() const {
  return graph_ != nullptr ? graph_->ConnectionsOf(kJackPort) : std::vector<std::string>{};
}

audio::MidiInputState MidiInput::State() const {
  audio::MidiInputState state;
  state.available = in_ != nullptr;
  if (!state.available) return state;
  state.portName = std::string(kPortName) + " (" + system_ + ")";
  state.connectionsKnown = graph_ != nullptr;
  state.connected = Connections();
  return state;
}

// Only JACK says who is connected; on the ALSA sequencer a sender that goes away is not seen.
void MidiInput::Poll() {
  audio::MidiSink* sink = sink_.load(std::memory_order_acquire);
  if (!in_ || graph_ == nullptr || sink == nullptr) return;
  // A look at the graph asks the server: a few times a second is enough.
  constexpr int kPollsPerLook = 8;
  if (++polls_ % kPollsPerLook != 0) return;
  std::vector<std::string> now = Connections();
  const bool someoneLeft =
      std::any_of(lastConnections_.begin(), lastConnections_.end(), [&](const std::string& port) {
        return std::find(now.begin(), now.end(), port) == now.end();
      });
  if (someoneLeft) sink->ReleaseSendersNotes();
  lastConnections_ = std::move(now);
}

void MidiInput::ArmWake(ui::MessagePoster* waker) {
  waker_.store(waker, std::memory_order_release);
}

void MidiInput::Receive(const std::vector<unsigned char>& message) noexcept {
  audio::MidiSink* sink = sink_.load(std::memory_order_acquire);
  if (sink == nullptr) return;
  // The poster only bumps a counter and an eventfd: fit for this thread.
  if (ui::MessagePoster* waker = waker_.exchange(nullptr, std::memory_order_acq_rel)) {
    waker->Post(ui::WM_APP_INSTRUMENT_WAKE);
  }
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
    if (!sink->Receive(status, d1, d2)) dropped_.fetch_add(1, std::memory_order_relaxed);
  }
}

}  // namespace sound
