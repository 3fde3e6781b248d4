// The instrument: up to 16 voices that play the drawn cycles from band-limited tables, driven by
// MIDI channel messages that each take effect on their own frame. Render runs on the sound thread:
// it takes no lock and allocates nothing. Everything else may be called from other threads as
// each comment says.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "instrument/event_queue.h"
#include "instrument/table_exchange.h"

namespace instrument {

constexpr int kVoiceCount = 16;
constexpr double kAttackSeconds = 0.005;
constexpr double kReleaseSeconds = 0.030;
// A stolen voice, and every voice at All Sound Off, fades this fast instead of stopping on a step.
constexpr double kQuickReleaseSeconds = 0.003;
constexpr double kBendSemitones = 2.0;
// The output stays linear up to this level of the 16-bit scale and saturates smoothly above it,
// so that it never passes full scale.
constexpr float kKnee = 24576.0f;
constexpr float kFullScale = 32767.0f;

class Engine {
 public:
  // The producers: each thread that posts events has its own queue.
  enum Producer { kMidiInput = 0, kUserInterface = 1, kProducerCount };

  Engine() = default;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The user-interface thread offers tables here; their sample rate is the rate the voices play at.
  TableExchange& Tables() { return tables_; }
  // Each producer thread posts to its own queue, events in the order of their frames.
  EventQueue& Queue(Producer producer) { return queues_[producer]; }

  // Frames rendered so far; any thread.
  std::uint64_t Now() const noexcept { return now_.load(std::memory_order_acquire); }

  // Any thread; from the next block on. The position runs from 1.0 (picture 1) to 10.0 and blends
  // neighbouring pictures between whole numbers; the volume runs from 0 to 1.
  void SetPosition(double position) noexcept;
  void SetVolume(float volume) noexcept { volume_.store(volume, std::memory_order_relaxed); }

  // Sound thread: writes `frames` frames of interleaved stereo on the 16-bit scale, every event
  // due within them applied on its own frame.
  void Render(float* stereo, std::uint32_t frames) noexcept;

  // What the last block left, for any thread to show.
  bool NoteSounding(int note) const noexcept;
  int SoundingVoices() const noexcept { return sounding_.load(std::memory_order_relaxed); }
  // No voice sounded in the last block and no event waits.
  bool Idle() const noexcept {
    return SoundingVoices() == 0 && queues_[kMidiInput].Empty() && queues_[kUserInterface].Empty();
  }
  double Position() const noexcept { return shownPosition_.load(std::memory_order_relaxed); }
  float Volume() const noexcept { return volume_.load(std::memory_order_relaxed); }
  // Blocks in which the output went past the knee, since the start.
  std::uint64_t SaturatedBlocks() const noexcept {
    return saturatedBlocks_.load(std::memory_order_relaxed);
  }

 private:
  enum class Stage : std::uint8_t { Off, Attack, Hold, Release };
  struct Voice {
    Stage stage = Stage::Off;
    std::uint8_t channel = 0;
    std::uint8_t note = 0;
    bool keyDown = false;    // its key is held
    bool sustained = false;  // its key is up, the sustain pedal holds it
    bool stolen = false;     // fading out for a newer note
    float gain = 0;          // from the velocity
    float env = 0;
    float envStep = 0;
    std::uint32_t envFrames = 0;  // frames left of the attack or the release
    std::uint32_t phase = 0;      // in 2^-32 turns of the cycle
    std::uint64_t age = 0;
  };
  struct Channel {
    double bend = 0;  // in semitones
    bool sustain = false;
  };

  // The rate of the tables playing, which sets how many frames a stage of the envelope lasts;
  // before the first tables, the rate most streams run at.
  double PlayingRate() const noexcept {
    return current_ != nullptr ? current_->SampleRate() : 48000.0;
  }
  const NoteEvent* Earliest() noexcept;
  void Apply(const NoteEvent& event) noexcept;
  void NoteOn(int channel, int note, int velocity) noexcept;
  void NoteOff(int channel, int note) noexcept;
  void Release(Voice& voice, double seconds) noexcept;
  void ControlChange(int channel, int controller, int value) noexcept;
  void RenderVoices(float* mono, std::uint32_t frames) noexcept;
  void RenderVoice(Voice& voice, float* mono, std::uint32_t frames) noexcept;
  void Finish(float* stereo, std::uint32_t frames) noexcept;

  TableExchange tables_;
  std::array<EventQueue, kProducerCount> queues_;
  std::atomic<std::uint64_t> now_{0};
  std::atomic<double> requestedPosition_{1.0};
  std::atomic<std::uint32_t> positionRequests_{0};
  std::atomic<double> shownPosition_{1.0};
  std::atomic<float> volume_{0.5f};
  std::atomic<std::uint64_t> sounding0_{0};
  std::atomic<std::uint64_t> sounding1_{0};
  std::atomic<int> sounding_{0};
  std::atomic<std::uint64_t> saturatedBlocks_{0};

  // The sound thread's own.
  const TableSet* current_ = nullptr;
  std::uint64_t frame_ = 0;
  std::uint32_t positionRequestsSeen_ = 0;
  double position_ = 1.0;
  std::uint64_t ages_ = 0;
  std::array<Voice, 2 * kVoiceCount> voices_{};  // room for the fading stolen ones
  std::array<Channel, 16> channels_{};
  static constexpr std::uint32_t kChunkFrames = 1024;
  std::array<float, kChunkFrames> mono_{};
};

}  // namespace instrument
