// The window "鍵盤": the computer keyboard and the mouse play the instrument, the octave, the
// position among the ten pictures (by default the main window's selected one), the volume, and
// what the instrument is connected to. A timer keeps the lit keys, the position and the
// saturation sign current; it runs on with the window closed while the instrument plays for MIDI.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "commands/instrument_commands.h"
#include "commands/keyboard_picture.h"
#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "state/app_state.h"

namespace commands {

class KeyboardPlayer {
 public:
  struct Controls {
    ui::Image& keys;
    ui::Label& octave;        // "オクターブ: 4"
    ui::Label& positionText;  // "イメージ: 3"
    ui::TrackBar& position;   // 0 to 9: pictures 1 to 10
    ui::CheckBox& follow;     // "選択中の画像に従う"
    ui::Label& volumeText;    // "音量: 50%"
    ui::TrackBar& volume;     // 0 to 100
    ui::Label& midi;
    ui::Label& route;
    ui::Label& saturation;  // "音割れ", shown for a moment after the mix saturated
  };
  KeyboardPlayer(const AppState& app, Instrument& instrument, const Controls& controls);

  static constexpr int kLowestOctave = 0;
  static constexpr int kHighestOctave = 8;
  static constexpr int kDefaultOctave = 4;
  static constexpr int kDefaultVolume = 50;
  // Timer ticks the saturation sign stays, and between looks at the MIDI ports and the route.
  static constexpr int kSaturationTicks = 30;
  static constexpr int kConnectionTicks = 30;

  // The note the key plays in the current octave ("Z" is its C, "Q" the C above); -1 for a key
  // that plays none.
  int NoteOfKey(const std::string& key) const;
  int Octave() const { return octave_; }
  int FirstShownNote() const { return 12 * (octave_ + 1); }

  // The window opens: the instrument starts, the window shows what is.
  void Opened();
  // The window closes: every note it holds stops; the instrument plays on.
  void Closed();
  // Whether the timer still has work: while the window is open, and while the instrument plays
  // for MIDI, which follows the selected picture and the stream's rate with the window closed.
  bool NeedsTicks() const { return open_ || instrument_.Started(); }
  // The timer's pace: quick while anything sounds, is held or shows; slow in silence, which a
  // key or a MIDI message ends at once.
  static constexpr int kBusyIntervalMs = 30;
  static constexpr int kQuietIntervalMs = 250;
  int TickInterval() const;
  void Wake() { instrument_.Wake(); }

  // A repeated press does not sound the note again; a key already held does nothing.
  void KeyDown(const std::string& key, bool autoRepeat);
  void KeyUp(const std::string& key);
  // The keys held now are let go.
  void FocusLost();
  // The left button on a key plays it; moving onto another key plays that one instead, moving off
  // the keys or letting go stops it.
  void KeysMouseDown(ui::MouseButton button, int x, int y);
  void KeysMouseMove(int x, int y);
  void KeysMouseUp(ui::MouseButton button, int x, int y);

  void OctaveDown() { SetOctave(octave_ - 1); }
  void OctaveUp() { SetOctave(octave_ + 1); }
  void PositionChanged();
  void FollowChanged();
  void VolumeChanged();
  void Tick();

 private:
  void SetOctave(int octave);
  void FollowSelection();
  void ShowConnections();
  void SetMouseNote(int note);
  void ReleaseAll();
  // Redraws the keys when what they show has changed, or always when `force`.
  void ShowKeys(bool force);

  const AppState& app_;
  Instrument& instrument_;
  Controls controls_;
  bool open_ = false;
  int octave_ = kDefaultOctave;
  std::map<std::string, int> heldKeys_;  // key -> the note it sounded
  int mouseNote_ = -1;
  bool mouseDown_ = false;
  KeyboardView shown_;
  bool drawn_ = false;
  std::int32_t followed_ = -1;  // the selection the position last followed
  double enginePosition_ = 0;   // the engine's position at the last look
  bool syncing_ = false;        // the position track bar is set from the engine
  std::uint64_t saturatedBlocks_ = 0;
  int saturationLeft_ = 0;
  int ticksToConnections_ = 0;
};

}  // namespace commands
