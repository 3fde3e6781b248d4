#include "commands/instrument_commands.h"

#include <algorithm>
#include <string>

#include "commands/segment_files.h"
#include "words/tr.h"

using words::Format;
using words::Tr;

namespace commands {

namespace {
constexpr std::uint8_t kNoteOn = 0x90;   // channel 1
constexpr std::uint8_t kNoteOff = 0x80;  // channel 1
}  // namespace

Instrument::Instrument(const AppState& app, audio::InstrumentHost& host,
                       const SegmentEditor& pictures, ui::Memo& log)
    : app_(app), host_(host), pictures_(pictures), log_(log) {}

bool Instrument::Start() {
  if (started_) return true;
  const std::string fault = host_.StartInstrument(source_, source_);
  if (!fault.empty()) {
    log_.Add(Format(Tr("鍵盤の音を出せません：%s"), fault.c_str()));
    return false;
  }
  started_ = true;
  RebuildTables(host_.OutputRate());
  return true;
}

void Instrument::PicturesChanged() {
  // Until the instrument plays, nobody hears the tables: they are made when it starts.
  if (started_) RebuildTables(host_.OutputRate());
}

Instrument::~Instrument() {
  if (started_) host_.StopInstrument(source_);
}

void Instrument::CheckRate() {
  engine_.Tables().Collect();
  if (!started_) return;
  PollHost();
  const int rate = host_.OutputRate();
  if (rate != tableRate_) RebuildTables(rate);
}

void Instrument::PollHost() {
  if (const std::string lost = host_.Poll(); !lost.empty()) {
    log_.Add(Format(Tr("鍵盤の音が止まりました：%s"), lost.c_str()));
  }
}

void Instrument::RebuildTables(int rate) {
  tableRate_ = rate;
  // No stream, no rate to play at; the tables come when one opens.
  if (rate <= 0) return;
  engine_.Tables().Offer(
      builder_.Build(PictureFrames(pictures_.Pictures(), app_.SampleRate), rate));
}

void Instrument::Post(std::uint8_t status, int note, int velocity) {
  // Frame 0 is past: the event takes effect at the start of the next block.
  engine_.Queue(instrument::Engine::kUserInterface)
      .Push({0, status, static_cast<std::uint8_t>(note), static_cast<std::uint8_t>(velocity)});
  // A stream resting in silence wakes for the note now, not at the next tick.
  if (started_) PollHost();
}

void Instrument::Press(int note) {
  if (note < 0 || note >= instrument::kNoteCount) return;
  if (holds_[static_cast<std::size_t>(note)]++ == 0) Post(kNoteOn, note, kVelocity);
}

void Instrument::Release(int note) {
  if (note < 0 || note >= instrument::kNoteCount) return;
  int& holds = holds_[static_cast<std::size_t>(note)];
  if (holds == 0) return;
  if (--holds == 0) Post(kNoteOff, note, 0);
}

bool Instrument::AnyHeld() const {
  return std::any_of(holds_.begin(), holds_.end(), [](int holds) { return holds > 0; });
}

bool Instrument::Held(int note) const {
  return note >= 0 && note < instrument::kNoteCount && holds_[static_cast<std::size_t>(note)] > 0;
}

}  // namespace commands
