/*
 * Runs the keyboard window against the shared Instrument. Computer keys map through two tracker
 * rows onto the current octave, and mouse presses map through NoteAt. Each note goes through
 * Instrument's Press and Release, which count holds, so a key and the mouse can hold the same
 * note. The position track bar either follows the main window's selected picture or sets the
 * instrument's position itself, and syncing_ keeps moves made from code from being sent back. Tick
 * is driven by a timer: it checks the stream rate, mirrors the engine's position and saturation
 * count, refreshes the connection labels now and then, and redraws the keys only when their looks
 * change.
 */
#include "commands/keyboard_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "words/tr.h"

using words::Format;
using words::Tr;

namespace commands {

namespace {

// The tracker layout: the lower row's letters and the keys above them play one octave, the upper
// row and the digits above it the next.
constexpr const char* kLowerRow[12] = {"Z", "S", "X", "D", "C", "V", "G", "B", "H", "N", "J", "M"};
// Entry i of each row plays semitone i above its octave's C, so "S" is C# and "U" is the B of the
// octave above.
constexpr const char* kUpperRow[12] = {"Q", "2", "W", "3", "E", "R", "5", "T", "6", "Y", "7", "U"};

constexpr unsigned kSaturationColor = 0x0000FF;  // red

std::string RouteText(audio::SoundRoute route) {
  switch (route) {
    case audio::SoundRoute::Jack:
      return Tr("出力: JACK");
    case audio::SoundRoute::DefaultDevice:
      return Tr("出力: 既定のサウンドデバイス");
    case audio::SoundRoute::None:
      break;
  }
  return Tr("出力: なし");
}

std::string MidiText(const audio::MidiInputState& midi) {
  if (!midi.available) return Tr("MIDI入力はありません");
  const char* port = midi.portName.c_str();
  // The ALSA sequencer does not say who is connected.
  if (!midi.connectionsKnown) return Format(Tr("MIDI入力: %s"), port);
  if (midi.connected.empty()) {
    return Format(Tr("MIDI入力: %s (つながっているポートはありません)"), port);
  }
  // Each connected sender follows an arrow, separated by commas.
  std::string text = Format(Tr("MIDI入力: %s"), port);
  text += " ← ";
  for (std::size_t i = 0; i < midi.connected.size(); ++i) {
    if (i > 0) text += ", ";
    text += midi.connected[i];
  }
  return text;
}

}  // namespace

KeyboardPlayer::KeyboardPlayer(const AppState& app, Instrument& instrument,
                               const Controls& controls)
    : app_(app), instrument_(instrument), controls_(controls) {
  // The picture is sized once, to the full keyboard, and DrawKeyboard later draws into this
  // canvas.
  controls_.keys.NewPicture(kKeyboardWidth, kKeyboardHeight);
  controls_.position.SetMax(kSegmentCount - 1);
  controls_.volume.SetMax(100);
  controls_.volume.SetFrequency(10);
  controls_.volume.SetPosition(kDefaultVolume);
  controls_.follow.SetChecked(true);
  // Follow starts checked, so the bar starts disabled; FollowChanged enables it when follow is
  // unchecked.
  controls_.position.SetEnabled(false);
  controls_.saturation.SetCaption(Tr("音割れ"));
  controls_.saturation.SetTextColor(kSaturationColor);
  controls_.saturation.Hide();
  // SetOctave also fills the key marks and forces the first drawing.
  SetOctave(kDefaultOctave);
  controls_.positionText.SetCaption(Format(Tr("イメージ: %d"), 1));
  controls_.volumeText.SetCaption(Format(Tr("音量: %d%%"), kDefaultVolume));
}

int KeyboardPlayer::NoteOfKey(const std::string& key) const {
  for (int i = 0; i < 12; ++i) {
    // With octave 4, FirstShownNote is 60: "Z" gives 60, "Q" 72 and "7" 82.
    if (key == kLowerRow[i]) return FirstShownNote() + i;
    if (key == kUpperRow[i]) return FirstShownNote() + 12 + i;
  }
  return -1;
}

void KeyboardPlayer::Opened() {
  open_ = true;
  instrument_.Start();
  // Bar positions 0 to 100 become volumes 0.0 to 1.0.
  instrument_.SetVolume(static_cast<float>(controls_.volume.Position()) / 100.0f);
  if (controls_.follow.Checked()) {
    // Resetting followed_ makes FollowSelection apply the selection even when it matches the one
    // followed last.
    followed_ = -1;
    FollowSelection();
  }
  ShowConnections();
  ShowKeys(true);
}

void KeyboardPlayer::Closed() {
  open_ = false;
  ReleaseAll();
}

void KeyboardPlayer::KeyDown(const std::string& key, bool autoRepeat) {
  // An auto-repeat or a key already in heldKeys_ returns here, so one key cannot add a second hold
  // to its note.
  if (autoRepeat || heldKeys_.count(key) != 0) return;
  const int note = NoteOfKey(key);
  if (note < 0 || note >= instrument::kNoteCount) return;
  // The note is stored with the key, so releasing the key after an octave change still releases
  // the note it sounded.
  heldKeys_[key] = note;
  instrument_.Press(note);
  ShowKeys(false);
}

void KeyboardPlayer::KeyUp(const std::string& key) {
  const auto held = heldKeys_.find(key);
  if (held == heldKeys_.end()) return;
  instrument_.Release(held->second);
  heldKeys_.erase(held);
  ShowKeys(false);
}

void KeyboardPlayer::FocusLost() {
  ReleaseAll();
  ShowKeys(false);
}

void KeyboardPlayer::ReleaseAll() {
  // Releases exactly the holds this window added, through its keys and its mouse, then forgets
  // them.
  for (const auto& [key, note] : heldKeys_) instrument_.Release(note);
  heldKeys_.clear();
  mouseDown_ = false;
  SetMouseNote(-1);
}

void KeyboardPlayer::SetMouseNote(int note) {
  // Notes past the range count as no note, like NoteAt's -1.
  if (note >= instrument::kNoteCount) note = -1;
  if (note == mouseNote_) return;
  // The old note is released before the new one is pressed, so dragging across keys moves a single
  // hold.
  if (mouseNote_ >= 0) instrument_.Release(mouseNote_);
  mouseNote_ = note;
  if (mouseNote_ >= 0) instrument_.Press(mouseNote_);
}

void KeyboardPlayer::KeysMouseDown(ui::MouseButton button, int x, int y) {
  if (button != ui::MouseButton::Left) return;
  mouseDown_ = true;
  SetMouseNote(NoteAt(FirstShownNote(), x, y));
  ShowKeys(false);
}

void KeyboardPlayer::KeysMouseMove(int x, int y) {
  if (!mouseDown_) return;
  SetMouseNote(NoteAt(FirstShownNote(), x, y));
  ShowKeys(false);
}

void KeyboardPlayer::KeysMouseUp(ui::MouseButton button, int, int) {
  if (button != ui::MouseButton::Left) return;
  mouseDown_ = false;
  SetMouseNote(-1);
  ShowKeys(false);
}

void KeyboardPlayer::SetOctave(int octave) {
  // Octave 0 starts at note 12 and octave 8 at 108. At octave 8 the upper row reaches 120 to 131,
  // and 128 to 131 get no mark.
  octave_ = std::clamp(octave, kLowestOctave, kHighestOctave);
  controls_.octave.SetCaption(Format(Tr("オクターブ: %d"), octave_));
  // Held keys keep the notes they sounded until they are let go.
  shown_.firstNote = FirstShownNote();
  // Clearing the marks first stops the letters of the previous octave from remaining on other
  // keys.
  shown_.marks = {};
  for (int i = 0; i < 12; ++i) {
    for (const auto& [row, offset] : {std::pair{kLowerRow, 0}, std::pair{kUpperRow, 12}}) {
      const int note = FirstShownNote() + offset + i;
      if (note < instrument::kNoteCount) shown_.marks[static_cast<std::size_t>(note)] = row[i];
    }
  }
  ShowKeys(true);
}

void KeyboardPlayer::PositionChanged() {
  // Bar positions 0 to 9 stand for pictures 1 to 10.
  const int picture = controls_.position.Position() + 1;
  controls_.positionText.SetCaption(Format(Tr("イメージ: %d"), picture));
  // While follow is on, or while code is moving the bar, only the caption changes and the
  // instrument keeps its position.
  if (syncing_ || controls_.follow.Checked()) return;
  instrument_.SetPosition(picture);
}

void KeyboardPlayer::FollowChanged() {
  const bool follow = controls_.follow.Checked();
  controls_.position.SetEnabled(!follow);
  if (follow) {
    followed_ = -1;
    FollowSelection();
  } else {
    instrument_.SetPosition(controls_.position.Position() + 1);
  }
}

void KeyboardPlayer::FollowSelection() {
  const std::int32_t selected =
      std::clamp<std::int32_t>(app_.SelectedSegment, 0, kSegmentCount - 1);
  // An unchanged selection returns at once, which keeps the call from every Tick cheap.
  if (selected == followed_) return;
  followed_ = selected;
  instrument_.SetPosition(selected + 1);
  // syncing_ is set around SetPosition so that a PositionChanged the bar fires does not send the
  // value back to the instrument.
  syncing_ = true;
  controls_.position.SetPosition(selected);
  syncing_ = false;
}

void KeyboardPlayer::VolumeChanged() {
  const int volume = controls_.volume.Position();
  controls_.volumeText.SetCaption(Format(Tr("音量: %d%%"), volume));
  instrument_.SetVolume(static_cast<float>(volume) / 100.0f);
}

void KeyboardPlayer::ShowConnections() {
  controls_.midi.SetCaption(MidiText(instrument_.Host().Midi()));
  controls_.route.SetCaption(RouteText(instrument_.Host().Route()));
  ticksToConnections_ = kConnectionTicks;
}

int KeyboardPlayer::TickInterval() const {
  // Quiet means the engine is idle, no note is held and no saturation sign is counting down.
  const bool quiet = instrument_.Engine().Idle() && !instrument_.AnyHeld() && saturationLeft_ == 0;
  return quiet ? kQuietIntervalMs : kBusyIntervalMs;
}

void KeyboardPlayer::Tick() {
  instrument_.CheckRate();
  if (controls_.follow.Checked()) FollowSelection();
  // The engine's position moves by MIDI too (the modulation wheel): the track bar shows where it
  // stands without sending it back.
  const double position = instrument_.Engine().Position();
  // Any change in the engine's position is mirrored. Rounding maps 3.6 to picture 4, which is bar
  // position 3.
  if (position != enginePosition_) {
    enginePosition_ = position;
    if (!controls_.follow.Checked()) {
      syncing_ = true;
      controls_.position.SetPosition(static_cast<int>(std::lround(position)) - 1);
      syncing_ = false;
    }
  }
  const std::uint64_t saturated = instrument_.Engine().SaturatedBlocks();
  // A new saturated-block count shows the sign and restarts its countdown. Otherwise the countdown
  // runs and hides the sign when it reaches zero.
  if (saturated != saturatedBlocks_) {
    saturatedBlocks_ = saturated;
    saturationLeft_ = kSaturationTicks;
    controls_.saturation.Show();
  } else if (saturationLeft_ > 0 && --saturationLeft_ == 0) {
    controls_.saturation.Hide();
  }
  // Closed, the window only keeps the instrument on the selected picture and the stream's rate.
  if (!open_) return;
  // ShowConnections resets the countdown, so while the window is open the labels refresh every
  // kConnectionTicks ticks.
  if (--ticksToConnections_ <= 0) ShowConnections();
  ShowKeys(false);
}

void KeyboardPlayer::ShowKeys(bool force) {
  bool changed = force || !drawn_;
  // Only the shown notes are checked, three octaves and the top C, capped at the highest valid
  // note.
  const int last = std::min(FirstShownNote() + 12 * kShownOctaves, instrument::kNoteCount - 1);
  for (int note = FirstShownNote(); note <= last; ++note) {
    KeyLook look = KeyLook::Idle;
    // Sounding is tested before held, so a note that is both shows as sounding.
    if (instrument_.Engine().NoteSounding(note)) {
      look = KeyLook::Sounding;
    } else if (instrument_.Held(note)) {
      look = KeyLook::Held;
    }
    KeyLook& was = shown_.looks[static_cast<std::size_t>(note)];
    if (was != look) {
      was = look;
      changed = true;
    }
  }
  // Tick calls this on every tick, so the redraw is skipped when no look changed.
  if (!changed) return;
  DrawKeyboard(controls_.keys.Canvas(), shown_);
  drawn_ = true;
  controls_.keys.Repaint();
}

}  // namespace commands
