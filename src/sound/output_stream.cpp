#include "sound/output_stream.h"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <pa_jack.h>
#include <portaudio.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace sound {

namespace {

// The long periods: a fifth of a second in periods of a twentieth. Each period wakes the stream's
// thread and the sound server client's thread; at PortAudio's default for a device behind a sound
// server (about 35 ms in periods of 9 ms, some 500 wake-ups a second) the wake-ups cost several
// times what moving the sound does. The looping block plays from its own one-second buffers, so
// the stream only has to ride out a late wake-up. The start is not later for it: the stream plays
// what is queued as soon as it is written, not after a buffer of silence.
constexpr double kLongLatencySeconds = 0.2;
constexpr unsigned long kLongPeriodsPerSecond = 20;
// The short periods a played note needs to start promptly.
constexpr unsigned long kShortPeriodFrames = 256;
constexpr int kDefaultRate = 48000;

// ALSA reports every device it probes and cannot open on stderr; none of it is ours to show.
void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// Points file descriptor 2 at /dev/null while it lives: the sound servers' client libraries that
// PortAudio loads print their start-up noise there directly.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

// The stream's callback, on PortAudio's thread. Stopping a stream at once cancels this thread;
// cancellation stays off while the sources render, so none is cut off halfway.
int PlayMix(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
            PaStreamCallbackFlags, void* data) {
  int cancelState = 0;
  pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &cancelState);
  const auto* d = static_cast<const OutputStream::Callback*>(data);
  d->mixer->Mix(static_cast<std::int16_t*>(output), static_cast<std::uint32_t>(frames),
                d->channels);
  pthread_setcancelstate(cancelState, nullptr);
  return paContinue;
}

}  // namespace

OutputStream::~OutputStream() {
  Close();
  // PortAudio would wait on a stream whose server has gone: such a stream was let go of.
  if (initialized_ && !abandoned_) Pa_Terminate();
}

// A stream whose server has gone never ends its callback again, and stopping or closing it would
// wait for that for ever: it is let go of as it is.
bool OutputStream::AbandonIfDead() {
  if (stream_ == nullptr || !running_ || Pa_IsStreamActive(stream_) == 1) return false;
  stream_ = nullptr;
  running_ = false;
  format_ = {};
  abandoned_ = true;
  return true;
}

// Once, at the first open: a program that never plays never loads the sound libraries.
int OutputStream::Initialize() {
  if (!initialized_ && initError_ == paNoError) {
    snd_lib_error_set_handler(&IgnoreAlsaMessage);
    QuietStderr quiet;
    PaJack_SetClientName("Sonoquill");
    initError_ = Pa_Initialize();
    initialized_ = initError_ == paNoError;
    if (initialized_) device_ = ChooseDevice();
  }
  return initError_;
}

// JACK's output where PortAudio found a running JACK server, the default device otherwise.
int OutputStream::ChooseDevice() {
  const PaHostApiIndex jack = Pa_HostApiTypeIdToHostApiIndex(paJACK);
  if (jack >= 0) {
    const PaHostApiInfo* info = Pa_GetHostApiInfo(jack);
    if (info != nullptr && info->deviceCount > 0 && info->defaultOutputDevice != paNoDevice) {
      route_ = audio::SoundRoute::Jack;
      graph_.Open();
      return info->defaultOutputDevice;
    }
  }
  route_ = audio::SoundRoute::DefaultDevice;
  return Pa_GetDefaultOutputDevice();
}

int OutputStream::PreferredRate() {
  if (Initialize() != paNoError || device_ == paNoDevice) return kDefaultRate;
  if (route_ == audio::SoundRoute::Jack) {
    if (const PaDeviceInfo* info = Pa_GetDeviceInfo(device_)) {
      return static_cast<int>(info->defaultSampleRate);
    }
  }
  return kDefaultRate;
}

int OutputStream::Open(const StreamFormat& format) {
  if (stream_ != nullptr && format_ == format) return paNoError;
  if (const PaError error = Initialize(); error != paNoError) return error;
  AbandonIfDead();
  if (stream_ != nullptr) {
    if (running_) Pa_StopStream(stream_);
    running_ = false;
    Pa_CloseStream(stream_);
    stream_ = nullptr;
  }
  if (device_ == paNoDevice) return paDeviceUnavailable;
  const PaDeviceInfo* info = Pa_GetDeviceInfo(device_);
  if (info == nullptr) return paDeviceUnavailable;
  PaStreamParameters output{};
  output.device = device_;
  output.channelCount = format.channels;
  output.sampleFormat = paInt16;
  output.suggestedLatency = format.lowLatency
                                ? info->defaultLowOutputLatency
                                : std::max(kLongLatencySeconds, info->defaultHighOutputLatency);
  output.hostApiSpecificStreamInfo = nullptr;
  const unsigned long framesPerPeriod =
      format.lowLatency ? kShortPeriodFrames
                        : std::max<unsigned long>(format.rate / kLongPeriodsPerSecond, 1);
  callback_ = {&mixer_, format.channels};
  PaStream* stream = nullptr;
  PaError error = paNoError;
  {
    QuietStderr quiet;
    error = Pa_OpenStream(&stream, nullptr, &output, format.rate, framesPerPeriod, paNoFlag,
                          &PlayMix, &callback_);
  }
  if (error != paNoError) return error;
  stream_ = stream;
  format_ = format;
  const char* client = nullptr;
  if (route_ == audio::SoundRoute::Jack && PaJack_GetClientName(&client) == paNoError) {
    graph_.CountOutputsFromOne(client);
  }
  return paNoError;
}

int OutputStream::Start() {
  if (stream_ == nullptr) return paBadStreamPtr;
  if (running_) return paNoError;
  PaError error = paNoError;
  {
    QuietStderr quiet;
    error = Pa_StartStream(stream_);
  }
  running_ = error == paNoError;
  return error;
}

// Aborting drops what the sound system still holds and returns once the callback has ended for
// good.
void OutputStream::Abort() {
  if (AbandonIfDead()) return;
  if (running_) Pa_AbortStream(stream_);
  running_ = false;
}

void OutputStream::Stop() {
  if (AbandonIfDead()) return;
  if (running_) Pa_StopStream(stream_);
  running_ = false;
}

void OutputStream::Close() {
  if (AbandonIfDead() || stream_ == nullptr) return;
  Abort();
  Pa_CloseStream(stream_);
  stream_ = nullptr;
  format_ = {};
}

bool OutputStream::IsAlive() const {
  return stream_ == nullptr || !running_ || Pa_IsStreamActive(stream_) == 1;
}

std::string OutputStream::ErrorText(int error) {
  std::string text = Pa_GetErrorText(error);
  if (error == paUnanticipatedHostError) {
    const PaHostErrorInfo* host = Pa_GetLastHostErrorInfo();
    if (host != nullptr && host->errorText != nullptr && host->errorText[0] != '\0') {
      text += ": ";
      text += host->errorText;
    }
  }
  return text;
}

}  // namespace sound
