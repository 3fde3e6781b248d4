// The instrument live, without a window: the program's sound layer (output stream, mixer, MIDI
// input) playing the engine, with the looping block beside it when asked. The live tests and the
// latency benchmark drive it from outside.
//
//   play_instrument --seconds S [--wave cosine|saw] [--position P] [--loop]
//                   [--note FRAME:NOTE:FRAMES]...
//
// It prints one line "ready RATE ROUTE MIDI-PORT" once it plays, and at the end what it played.
// --note posts a note itself (on the stream's frame clock) for routes without MIDI.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "instrument/engine_source.h"
#include "platform/audio/wave_out.h"
#include "sound/output_stream.h"
#include "sound/stream_instrument_host.h"
#include "sound/stream_wave_out.h"
#include "synth/wavetable.h"

namespace {

struct PostedNote {
  std::uint64_t frame;
  int note;
  std::uint64_t frames;
};

struct NoPoster : ui::MessagePoster {
  void Post(unsigned) override {}
};

// The loop's block: a known pattern whose few samples tell where in the block they lie, quiet
// enough to mix with a note without reaching full scale.
std::int16_t LoopValue(std::size_t k) {
  const std::uint32_t hash = static_cast<std::uint32_t>(k) * 2654435761u;
  return static_cast<std::int16_t>(static_cast<int>((hash >> 16) % 2001) - 1000);
}

std::vector<synth::WavetableFrame> Frames(const std::string& wave, int rate) {
  const int columns = rate / 100;
  std::vector<std::int16_t> cycle(static_cast<std::size_t>(columns));
  for (int c = 0; c < columns; ++c) {
    cycle[static_cast<std::size_t>(c)] =
        wave == "saw" ? static_cast<std::int16_t>(-20000 + 40000LL * c / (columns - 1))
                      : static_cast<std::int16_t>(
                            std::lround(20000 * std::cos(2 * std::numbers::pi * c / columns)));
  }
  return std::vector<synth::WavetableFrame>(instrument::kFrameCount, synth::StretchCycle(cycle));
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 5;
  std::string wave = "cosine";
  bool loop = false;
  double position = 1.0;
  std::vector<PostedNote> notes;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--seconds" && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (arg == "--wave" && i + 1 < argc) {
      wave = argv[++i];
    } else if (arg == "--position" && i + 1 < argc) {
      position = std::atof(argv[++i]);
    } else if (arg == "--loop") {
      loop = true;
    } else if (arg == "--note" && i + 1 < argc) {
      unsigned long long frame = 0, length = 0;
      int note = 0;
      if (std::sscanf(argv[++i], "%llu:%d:%llu", &frame, &note, &length) != 3) return 2;
      notes.push_back({frame, note, length});
    } else {
      std::fprintf(stderr,
                   "usage: play_instrument --seconds S [--wave cosine|saw] [--position P] [--loop] "
                   "[--note FRAME:NOTE:FRAMES]...\n");
      return 2;
    }
  }

  sound::OutputStream stream;
  instrument::Engine engine;
  instrument::EngineSource source(engine);
  sound::StreamInstrumentHost host(stream);
  const int rate = stream.PreferredRate();
  instrument::TableBuilder builder;
  engine.Tables().Offer(builder.Build(Frames(wave, rate), rate));
  engine.SetPosition(position);
  if (const std::string error = host.StartInstrument(source, source); !error.empty()) {
    std::fprintf(stderr, "play_instrument: no output stream: %s\n", error.c_str());
    return 1;
  }
  for (const PostedNote& n : notes) {
    auto& queue = engine.Queue(instrument::Engine::kUserInterface);
    queue.Push({n.frame, 0x90, static_cast<std::uint8_t>(n.note), 100});
    queue.Push({n.frame + n.frames, 0x80, static_cast<std::uint8_t>(n.note), 0});
  }

  sound::StreamWaveOut device(stream);
  NoPoster poster;
  std::vector<std::vector<std::int16_t>> buffers;
  audio::WaveHdr headers[2];
  audio::HWaveOut handle = 0;
  if (loop) {
    audio::WaveFormatEx format{audio::WAVE_FORMAT_PCM,
                               1,
                               static_cast<std::uint32_t>(rate),
                               static_cast<std::uint32_t>(2 * rate),
                               2,
                               16,
                               0};
    if (device.Open(&handle, format, &poster) != audio::MMSYSERR_NOERROR) {
      std::fprintf(stderr, "play_instrument: the loop did not open\n");
      return 1;
    }
    for (int b = 0; b < 2; ++b) {
      buffers.emplace_back(static_cast<std::size_t>(rate));
      for (std::size_t k = 0; k < buffers.back().size(); ++k) buffers.back()[k] = LoopValue(k);
      headers[b].lpData = reinterpret_cast<char*>(buffers.back().data());
      headers[b].dwBufferLength = static_cast<std::uint32_t>(2 * rate);
      device.PrepareHeader(handle, &headers[b]);
      device.Write(handle, &headers[b]);
    }
  }
  const char* route = stream.Route() == audio::SoundRoute::Jack ? "jack" : "default";
  const audio::MidiInputState state = host.Midi();
  std::printf("ready %d %s %s\n", rate, route,
              state.available ? state.portName.c_str() : "(no MIDI)");
  std::fflush(stdout);

  int code = 0;
  const auto end = std::chrono::steady_clock::now() +
                   std::chrono::milliseconds(static_cast<int>(seconds * 1000));
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    for (auto& header : headers) {
      if (loop && (audio::HeaderFlags(header).load() & audio::WHDR_DONE) != 0) {
        device.UnprepareHeader(handle, &header);
        header.dwFlags = 0;
        device.PrepareHeader(handle, &header);
        device.Write(handle, &header);
      }
    }
    // As the window's timer does: the stream rests while nothing plays.
    if (const std::string lost = host.Poll(); !lost.empty()) {
      std::fprintf(stderr, "play_instrument: %s\n", lost.c_str());
      code = 1;
      break;
    }
  }
  std::printf("played %llu frames; loop underruns %llu; MIDI dropped %llu; saturated blocks %llu\n",
              static_cast<unsigned long long>(engine.Now()),
              static_cast<unsigned long long>(device.UnderrunCount()),
              static_cast<unsigned long long>(host.Input().Dropped()),
              static_cast<unsigned long long>(engine.SaturatedBlocks()));
  // The loop and the instrument leave the mix before their buffers and the engine go, also when
  // the stream's server went away.
  device.Shutdown();
  host.StopInstrument(source);
  return code;
}
