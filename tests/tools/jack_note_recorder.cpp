// A JACK client that records, on JACK's own frame clock, the note-ons arriving at its MIDI input
// and the sound arriving at its audio input: the measuring end of the instrument's live tests and
// of the latency benchmark.
//
//   jack_note_recorder NAME SECONDS OUT_PREFIX
//
// Writes OUT_PREFIX.notes (one "FRAME NOTE" line per note-on, FRAME counted from the recording's
// first frame) and OUT_PREFIX.f32 (the sound, 32-bit float, from the same first frame). It starts
// recording at its first cycle after both ports are connected, and prints the server's xruns.
#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Recorder {
  jack_client_t* client = nullptr;
  jack_port_t* midi = nullptr;
  jack_port_t* audio = nullptr;
  std::vector<float> sound;  // reserved before the start: the process thread never allocates
  std::vector<std::pair<std::uint64_t, int>> notes;
  std::atomic<std::size_t> recorded{0};
  std::atomic<std::size_t> noteCount{0};
  std::atomic<bool> started{false};
  std::atomic<int> xruns{0};
  std::vector<std::size_t> xrunFrames = std::vector<std::size_t>(10000);
};

// The server ran a cycle late: any client's sound of that cycle may be lost. Its place in the
// recording goes to OUT_PREFIX.xruns, so that a test judges only what was recorded whole.
int CountXrun(void* arg) {
  auto& r = *static_cast<Recorder*>(arg);
  const int n = r.xruns.fetch_add(1);
  if (n < static_cast<int>(r.xrunFrames.size()))
    r.xrunFrames[static_cast<std::size_t>(n)] = r.recorded.load();
  return 0;
}

int Process(jack_nframes_t frames, void* arg) {
  auto& r = *static_cast<Recorder*>(arg);
  if (!r.started.load()) {
    if (jack_port_connected(r.midi) == 0 || jack_port_connected(r.audio) == 0) return 0;
    r.started = true;
  }
  const std::size_t at = r.recorded.load();
  const auto* in = static_cast<const float*>(jack_port_get_buffer(r.audio, frames));
  void* midiBuffer = jack_port_get_buffer(r.midi, frames);
  const jack_nframes_t events = jack_midi_get_event_count(midiBuffer);
  for (jack_nframes_t e = 0; e < events; ++e) {
    jack_midi_event_t event;
    if (jack_midi_event_get(&event, midiBuffer, e) != 0 || event.size < 3) continue;
    if ((event.buffer[0] & 0xF0) == 0x90 && event.buffer[2] > 0) {
      const std::size_t n = r.noteCount.load();
      if (n < r.notes.size()) {
        r.notes[n] = {at + event.time, event.buffer[1]};
        r.noteCount = n + 1;
      }
    }
  }
  const std::size_t room = r.sound.size() - at;
  const std::size_t take = frames < room ? frames : room;
  for (std::size_t i = 0; i < take; ++i) r.sound[at + i] = in[i];
  r.recorded = at + take;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: jack_note_recorder NAME SECONDS OUT_PREFIX\n");
    return 2;
  }
  Recorder r;
  r.client = jack_client_open(argv[1], JackNoStartServer, nullptr);
  if (r.client == nullptr) {
    std::fprintf(stderr, "jack_note_recorder: no JACK server\n");
    return 1;
  }
  const double seconds = std::atof(argv[2]);
  r.sound.assign(static_cast<std::size_t>(seconds * jack_get_sample_rate(r.client)), 0.0f);
  r.notes.assign(100000, {0, 0});
  r.midi = jack_port_register(r.client, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  r.audio = jack_port_register(r.client, "audio_in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
  jack_set_process_callback(r.client, &Process, &r);
  jack_set_xrun_callback(r.client, &CountXrun, &r);
  if (jack_activate(r.client) != 0) return 1;
  // Until the sound is recorded in full, or for the recording's length and a minute to connect.
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<int>(seconds * 1000) + 60000);
  while (r.recorded.load() < r.sound.size() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  jack_deactivate(r.client);
  // A cycle the server ran late may have lost sound of any client: the tests say so.
  std::printf("xruns %d\n", r.xruns.load());
  jack_client_close(r.client);
  const std::string prefix = argv[3];
  std::ofstream notes(prefix + ".notes");
  for (std::size_t i = 0; i < r.noteCount.load(); ++i) {
    notes << r.notes[i].first << " " << r.notes[i].second << "\n";
  }
  std::ofstream xruns(prefix + ".xruns");
  for (int i = 0; i < std::min(r.xruns.load(), static_cast<int>(r.xrunFrames.size())); ++i) {
    xruns << r.xrunFrames[static_cast<std::size_t>(i)] << "\n";
  }
  std::ofstream sound(prefix + ".f32", std::ios::binary);
  sound.write(reinterpret_cast<const char*>(r.sound.data()),
              static_cast<std::streamsize>(r.recorded.load() * sizeof(float)));
  return r.recorded.load() == r.sound.size() ? 0 : 1;
}
