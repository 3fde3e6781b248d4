// The window "鍵盤": the keys of three octaves to play the main window's pictures with the mouse
// and the computer keyboard, the octave, the position among the pictures, the volume, and where
// the sound goes and what feeds it. The main window owns the instrument and this window, and
// opens it from both windows' popup menus. Closing it only hides it; the instrument plays on.
#pragma once

#include "commands/instrument_commands.h"
#include "commands/keyboard_player.h"
#include "platform/ui/control.h"
#include "platform/ui/form.h"
#include "platform/ui/image.h"
#include "platform/ui/timer.h"
#include "state/app_state.h"

class TForm3 : public ui::Form {
 public:
  TForm3(const AppState& app, commands::Instrument& instrument);

  ui::Image Image1;    // the keys
  ui::Label Label7;    // how to play
  ui::Label Label1;    // the octave
  ui::Button Button1;  // an octave down
  ui::Button Button2;  // an octave up
  ui::Label Label2;    // the picture the position stands at
  ui::TrackBar TrackBar1;
  ui::CheckBox CheckBox1;
  ui::Label Label3;  // the volume
  ui::TrackBar TrackBar2;
  ui::Label Label6;  // the saturation sign
  ui::Label Label4;  // MIDI
  ui::Label Label5;  // the route
  ui::Timer Timer1{commands::KeyboardPlayer::kBusyIntervalMs};

  commands::KeyboardPlayer player;

  // Shows the window in front, the instrument started.
  void Open();

  // A MIDI message arrived in the quiet: the stream starts, the timer goes at its quick pace.
  void Wake();

  void FormClose() { player.Closed(); }
  void Timer1Timer() {
    player.Tick();
    Timer1.SetInterval(player.TickInterval());
  }
  void Button1Click() { player.OctaveDown(); }
  void Button2Click() { player.OctaveUp(); }
  void TrackBar1Change() { player.PositionChanged(); }
  void CheckBox1Click() { player.FollowChanged(); }
  void TrackBar2Change() { player.VolumeChanged(); }
};
