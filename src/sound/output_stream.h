// The program's one output stream: PortAudio's, through JACK where a JACK server runs and through
// the default device otherwise. Its callback pulls the mixer; the looping block and the
// instrument are sources attached to it. Everything here runs on the user-interface thread.
#pragma once

#include <string>

#include "platform/audio/instrument_host.h"
#include "platform/audio/mixer.h"
#include "sound/jack_graph.h"

namespace sound {

struct StreamFormat {
  int rate = 0;
  int channels = 0;
  // Short periods for the instrument; otherwise long ones, which wake the system far less.
  bool lowLatency = false;

  bool operator==(const StreamFormat&) const = default;
};

class OutputStream {
 public:
  OutputStream() = default;
  ~OutputStream();
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  // PortAudio's result of opening the stream in `format`. An open stream of another format is
  // stopped after what it holds has played, and closed first; the sources stay attached.
  int Open(const StreamFormat& format);
  // Starts an open stream; nothing when it runs.
  int Start();
  // Stops at once, dropping what the device still holds; the callback has ended on return.
  void Abort();
  // Stops once what the device holds has played; the stream stays open for a later Start.
  void Stop();
  void Close();

  bool IsOpen() const { return stream_ != nullptr; }
  bool IsRunning() const { return running_; }
  // False once a running stream has stopped by itself: its sound server went away.
  bool IsAlive() const;
  const StreamFormat& Format() const { return format_; }
  audio::Mixer& Mixer() { return mixer_; }
  // The JACK graph the stream plays into, when the route is JACK.
  const JackGraph& Graph() const { return graph_; }
  // Where the stream goes (or would go): known after the first open.
  audio::SoundRoute Route() const { return route_; }
  // The rate a new stream would run at by default: the JACK server's, or 48000 Hz.
  int PreferredRate();

  // PortAudio's words for one of its results, with the host's where it gave some.
  static std::string ErrorText(int error);

  // What the callback reads while the stream runs.
  struct Callback {
    audio::Mixer* mixer = nullptr;
    int channels = 1;
  };

 private:
  int Initialize();
  int ChooseDevice();
  bool AbandonIfDead();

  bool initialized_ = false;
  int initError_ = 0;
  int device_ = -1;
  audio::SoundRoute route_ = audio::SoundRoute::None;
  void* stream_ = nullptr;
  bool running_ = false;
  bool abandoned_ = false;  // a stream was let go of after its server went away
  StreamFormat format_;
  audio::Mixer mixer_;
  Callback callback_;
  JackGraph graph_;
};

}  // namespace sound
