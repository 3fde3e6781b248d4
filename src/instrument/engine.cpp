/*
 * Render takes the playing table set and any new position once per block, then walks the block in
 * chunks of up to 1024 frames. In each chunk it applies every due event in frame order across both
 * queues, renders the voices into the mono line up to the next event's frame, and has Finish
 * scale, saturate and copy that line to both sides. Apply routes note, controller and bend
 * messages to the voices, each of which runs Attack, Hold, Release, Off. After the block Render
 * publishes the sounding notes, the voice count, the position and the frame for other threads.
 */
#include "instrument/engine.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "instrument/pitch.h"

namespace instrument {

namespace {

constexpr int kModulationWheel = 1;
constexpr int kSustainPedal = 64;
constexpr int kAllSoundOff = 120;
constexpr int kAllNotesOff = 123;

// Catmull-Rom through the four points around the read position: p[0] before it, p[1] and p[2]
// either side, p[3] after.
inline float ReadCubic(const float* p, float f) noexcept {
  // At f = 0 this gives p[1] and at f = 1 exactly p[2], so neighbouring segments meet without a
  // step; the cubic is evaluated in Horner form.
  const float c1 = 0.5f * (p[2] - p[0]);
  const float c2 = p[0] - 2.5f * p[1] + 2.0f * p[2] - 0.5f * p[3];
  const float c3 = 0.5f * (p[3] - p[0]) + 1.5f * (p[1] - p[2]);
  return ((c3 * f + c2) * f + c1) * f + p[1];
}

// A voice's place in its cycle is a 32-bit fraction of a turn that wraps by itself; a table of
// 2^bits points reads it as a point index and the fraction between points.
constexpr double kTurn = 4294967296.0;

inline float ReadTable(const float* values, int bits, std::uint32_t phase) noexcept {
  // values + point starts at the point before the read position, which is why each table keeps a
  // guard point at values[0]. Shifting left by bits drops the index and leaves the fraction in the
  // top bits: with 2048 points (bits 11), phase 0x80100000 reads cycle point 1024, half way to
  // 1025.
  const std::uint32_t point = phase >> (32 - bits);
  const float between = static_cast<float>(phase << bits) * (1.0f / 4294967296.0f);
  return ReadCubic(values + point, between);
}

// The frames a stage of `seconds` lasts at `rate`, at least one.
inline std::uint32_t StageFrames(double seconds, double rate) noexcept {
  // The floor of one frame keeps envStep, which divides by this count, finite; at 48000 Hz the 5
  // ms attack lasts 240 frames.
  return static_cast<std::uint32_t>(std::max(1.0, std::round(seconds * rate)));
}

// Linear below the knee; above it a curve that leaves the line with the same slope and never
// reaches full scale.
inline float Saturate(float x) noexcept {
  // tanh has slope 1 at zero, so the curve continues the line's slope at the knee and tends
  // towards kKnee + kRoom. Example: 30000 is 5424 over the knee, tanh(5424 / 8191) is about 0.58,
  // and the output is about 29324.
  const float size = std::fabs(x);
  if (size <= kKnee) return x;
  constexpr float kRoom = kFullScale - kKnee;
  return std::copysign(kKnee + kRoom * std::tanh((size - kKnee) / kRoom), x);
}

}  // namespace

void Engine::SetPosition(double position) noexcept {
  // The position is stored before the counter is bumped with release; Render reads the counter
  // with acquire and only then the position, so it sees this value. Of several calls within one
  // block only the last counts.
  requestedPosition_.store(std::clamp(position, 1.0, static_cast<double>(kFrameCount)),
                           std::memory_order_relaxed);
  positionRequests_.fetch_add(1, std::memory_order_release);
}

bool Engine::NoteSounding(int note) const noexcept {
  if (note < 0 || note >= kNoteCount) return false;
  const auto& word = note < 64 ? sounding0_ : sounding1_;
  // Notes 0 to 63 live in sounding0_, 64 to 127 in sounding1_: note 69 is bit 5 of sounding1_.
  return (word.load(std::memory_order_relaxed) >> (note % 64) & 1u) != 0;
}

const NoteEvent* Engine::Earliest() noexcept {
  const NoteEvent* earliest = nullptr;
  for (auto& queue : queues_) {
    const NoteEvent* e = queue.Peek();
    // Each queue holds its events in frame order, so the least of the heads is the earliest
    // overall; on equal frames the MIDI input queue wins, being first and compared strictly.
    if (e != nullptr && (earliest == nullptr || e->frame < earliest->frame)) earliest = e;
  }
  return earliest;
}

void Engine::Render(float* stereo, std::uint32_t frames) noexcept {
  // The table set and position are taken once here, so an offered set or a SetPosition takes
  // effect only at the start of a block.
  current_ = tables_.Current();
  if (const auto requests = positionRequests_.load(std::memory_order_acquire);
      requests != positionRequestsSeen_) {
    positionRequestsSeen_ = requests;
    position_ = requestedPosition_.load(std::memory_order_relaxed);
  }
  // The voices are mono: they sound into one line, which becomes both sides at the end.
  for (std::uint32_t chunkStart = 0; chunkStart < frames; chunkStart += kChunkFrames) {
    const std::uint32_t chunk = std::min(kChunkFrames, frames - chunkStart);
    std::fill_n(mono_.begin(), chunk, 0.0f);
    const std::uint64_t start = frame_;
    std::uint32_t done = 0;
    while (done < chunk) {
      // Every event due by this frame, late ones included, in the order of their frames.
      const NoteEvent* next = Earliest();
      // Events at or before the current frame are applied before any sound is rendered, so a late
      // event plays at once.
      while (next != nullptr && next->frame <= start + done) {
        Apply(*next);
        for (auto& queue : queues_) {
          // Only the queue whose head is this very event pops it; the other queue's head stays.
          if (queue.Peek() == next) queue.Pop();
        }
        next = Earliest();
      }
      std::uint32_t end = chunk;
      if (next != nullptr) {
        // next->frame is past start + done here, so end lies beyond done. Example: a chunk
        // starting at frame 1000 with an event at frame 1300 renders 300 frames, applies the
        // event, then renders the rest.
        end = static_cast<std::uint32_t>(std::min<std::uint64_t>(chunk, next->frame - start));
      }
      RenderVoices(mono_.data() + done, end - done);
      done = end;
    }
    Finish(stereo + 2 * static_cast<std::size_t>(chunkStart), chunk);
    frame_ += chunk;
  }

  std::uint64_t low = 0;
  std::uint64_t high = 0;
  int count = 0;
  for (const Voice& v : voices_) {
    // Stolen voices still fade but are left out of the published notes and count.
    if (v.stage == Stage::Off || v.stolen) continue;
    ++count;
    (v.note < 64 ? low : high) |= std::uint64_t{1} << (v.note % 64);
  }
  sounding0_.store(low, std::memory_order_relaxed);
  sounding1_.store(high, std::memory_order_relaxed);
  sounding_.store(count, std::memory_order_relaxed);
  shownPosition_.store(position_, std::memory_order_relaxed);
  // now_ is stored last with release, so a thread that reads Now() also sees the stores above from
  // this block.
  now_.store(frame_, std::memory_order_release);
}

void Engine::Apply(const NoteEvent& event) noexcept {
  const int channel = event.status & 0x0F;
  const int d1 = event.data1 & 0x7F;
  const int d2 = event.data2 & 0x7F;
  switch (event.status & 0xF0) {
    case 0x90:
      if (d2 > 0) {
        NoteOn(channel, d1, d2);
        break;
      }
      [[fallthrough]];  // a note-on without velocity is a note-off
    case 0x80:
      NoteOff(channel, d1);
      break;
    case 0xB0:
      ControlChange(channel, d1, d2);
      break;
    case 0xE0:
      channels_[static_cast<std::size_t>(channel)].bend =
          (((d2 << 7) | d1) - 8192) / 8192.0 * kBendSemitones;
      break;
    default:  // aftertouch and program changes play no part
      break;
  }
}

void Engine::NoteOn(int channel, int note, int velocity) noexcept {
  int sounding = 0;
  Voice* oldest = nullptr;
  for (Voice& v : voices_) {
    if (v.stage == Stage::Off || v.stolen) continue;
    ++sounding;
    if (oldest == nullptr || v.age < oldest->age) oldest = &v;
  }
  // Only voices that are not stolen count towards the 16; the one with the smallest age, started
  // first, is stolen and fades over the quick release.
  if (sounding >= kVoiceCount && oldest != nullptr) {
    oldest->stolen = true;
    Release(*oldest, kQuickReleaseSeconds);
  }
  Voice* slot = nullptr;
  for (Voice& v : voices_) {
    if (v.stage == Stage::Off) {
      slot = &v;
      break;
    }
  }
  // With 32 slots and the non-stolen voices kept under 16, this happens only when fading stolen
  // voices fill every other slot; the quietest is cut off and reused.
  if (slot == nullptr) {  // every slot still fading: the quietest fading one makes room
    for (Voice& v : voices_) {
      if (v.stolen && (slot == nullptr || v.env < slot->env)) slot = &v;
    }
  }
  if (slot == nullptr) return;
  const double rate = PlayingRate();
  *slot = Voice{};
  slot->stage = Stage::Attack;
  slot->channel = static_cast<std::uint8_t>(channel);
  slot->note = static_cast<std::uint8_t>(note);
  slot->keyDown = true;
  slot->gain = static_cast<float>(velocity) / 127.0f;
  slot->envFrames = StageFrames(kAttackSeconds, rate);
  slot->envStep = 1.0f / static_cast<float>(slot->envFrames);
  slot->age = ++ages_;
}

void Engine::Release(Voice& voice, double seconds) noexcept {
  if (voice.stage == Stage::Off) return;
  const double rate = PlayingRate();
  voice.stage = Stage::Release;
  voice.keyDown = false;
  // Clearing sustained keeps a later pedal-up from releasing this voice again.
  voice.sustained = false;
  voice.envFrames = StageFrames(seconds, rate);
  // The step comes from the level the voice has now, so the fade reaches zero exactly at its end:
  // released at env 0.5, a 30 ms release at 48000 Hz falls 0.5/1440 per frame. A voice that never
  // sounded goes straight to Off.
  voice.envStep = voice.env / static_cast<float>(voice.envFrames);
  if (voice.env <= 0.0f) voice.stage = Stage::Off;
}

void Engine::NoteOff(int channel, int note) noexcept {
  // With the pedal down a matching voice keeps sounding, marked sustained, until the pedal comes
  // up.
  const bool held = channels_[static_cast<std::size_t>(channel)].sustain;
  for (Voice& v : voices_) {
    if (v.stage == Stage::Off || v.stolen || !v.keyDown || v.channel != channel || v.note != note) {
      continue;
    }
    if (held) {
      v.keyDown = false;
      v.sustained = true;
    } else {
      Release(v, kReleaseSeconds);
    }
  }
}

void Engine::ControlChange(int channel, int controller, int value) noexcept {
  Channel& state = channels_[static_cast<std::size_t>(channel)];
  switch (controller) {
    case kModulationWheel:
      // The wheel maps 0..127 onto positions 1..10 (64 gives about 5.54) and replaces any
      // SetPosition value until the next request.
      position_ = 1.0 + (kFrameCount - 1) * value / 127.0;
      break;
    case kSustainPedal:
      state.sustain = value >= 64;
      if (!state.sustain) {
        for (Voice& v : voices_) {
          if (v.sustained && v.channel == channel) Release(v, kReleaseSeconds);
        }
      }
      break;
    case kAllSoundOff:
      for (Voice& v : voices_) {
        if (v.channel == channel) Release(v, kQuickReleaseSeconds);
      }
      break;
    case kAllNotesOff:
      state.sustain = false;
      for (Voice& v : voices_) {
        // Voices already releasing keep their own fade instead of restarting it at the normal
        // length.
        if (v.channel == channel && v.stage != Stage::Release) Release(v, kReleaseSeconds);
      }
      break;
    default:
      break;
  }
}

void Engine::RenderVoices(float* mono, std::uint32_t frames) noexcept {
  if (frames == 0) return;
  for (Voice& v : voices_) {
    if (v.stage != Stage::Off) RenderVoice(v, mono, frames);
  }
}

void Engine::RenderVoice(Voice& v, float* mono, std::uint32_t frames) noexcept {
  if (current_ == nullptr) {  // nothing drawn to play yet: the voice ends quietly
    v.stage = Stage::Off;
    return;
  }
  // Frequency, tables and blend are fixed for the call; since Render splits calls at every event,
  // a bend or wheel change takes effect on its own frame.
  const double frequency =
      NoteFrequency(v.note + channels_[static_cast<std::size_t>(v.channel)].bend);
  // A 440 Hz note at 48000 Hz advances 39370533 of 2^32 per frame; fmod keeps only the fraction of
  // a turn.
  const auto increment =
      static_cast<std::uint32_t>(std::fmod(frequency / current_->SampleRate(), 1.0) * kTurn);
  const int octave = OctaveFor(frequency);
  const double whole = std::floor(position_);
  // Position 3.25 reads zero-based frames 2 and 3 with blend 0.25; at 10.0 both are the last frame
  // and blend is 0, so one table is read.
  const int first = std::clamp(static_cast<int>(whole) - 1, 0, kFrameCount - 1);
  const int second = std::min(first + 1, kFrameCount - 1);
  const auto blend = static_cast<float>(position_ - whole);
  const CycleTable& a = current_->Table(first, octave);
  const CycleTable& b = current_->Table(second, octave);
  const bool twoFrames = blend > 0.0f && first != second;
  const int bits = std::countr_zero(static_cast<unsigned>(a.size));
  const float* pa = a.values.data();
  const float* pb = b.values.data();

  std::uint32_t phase = v.phase;
  float env = v.env;
  std::uint32_t i = 0;
  // Each pass covers one stretch: in attack or release at most the frames left of that stage, in
  // hold all the rest.
  while (i < frames && v.stage != Stage::Off) {
    // A stretch in which the envelope either moves by its step or holds still.
    std::uint32_t n = frames - i;
    float step = 0.0f;
    if (v.stage == Stage::Attack || v.stage == Stage::Release) {
      n = std::min(n, v.envFrames);
      v.envFrames -= n;
      step = v.stage == Stage::Attack ? v.envStep : -v.envStep;
    }
    float* out = mono + i;
    if (twoFrames) {
      for (std::uint32_t k = 0; k < n; ++k) {
        env += step;
        const float x = ReadTable(pa, bits, phase);
        out[k] += (x + (ReadTable(pb, bits, phase) - x) * blend) * env * v.gain;
        phase += increment;
      }
    } else if (step == 0.0f) {
      const float gain = env * v.gain;
      for (std::uint32_t k = 0; k < n; ++k) {
        out[k] += ReadTable(pa, bits, phase) * gain;
        phase += increment;
      }
    } else {
      for (std::uint32_t k = 0; k < n; ++k) {
        // The envelope moves before each sample, so the last attack frame reaches full level and
        // the last release frame reaches zero.
        env += step;
        out[k] += ReadTable(pa, bits, phase) * env * v.gain;
        phase += increment;
      }
    }
    i += n;
    if (v.stage == Stage::Attack && v.envFrames == 0) {
      // Setting the end level exactly removes the drift of many float steps; a voice that reaches
      // Off adds nothing more in this call.
      env = 1.0f;
      v.stage = Stage::Hold;
    } else if (v.stage == Stage::Release && v.envFrames == 0) {
      env = 0.0f;
      v.stage = Stage::Off;
    }
  }
  v.phase = phase;
  v.env = env;
}

void Engine::Finish(float* stereo, std::uint32_t frames) noexcept {
  const float volume = volume_.load(std::memory_order_relaxed);
  bool saturated = false;
  for (std::size_t i = 0; i < frames; ++i) {
    const float x = mono_[i] * volume;
    // The block is flagged if any sample passed the knee before the curve; since Render calls this
    // per chunk of up to 1024 frames, one Render can count more than once.
    saturated = saturated || std::fabs(x) > kKnee;
    stereo[2 * i] = stereo[2 * i + 1] = Saturate(x);
  }
  if (saturated) saturatedBlocks_.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace instrument
