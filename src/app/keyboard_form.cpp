/*
 * Lays out the keyboard window and hands its clicks, track-bar changes, mouse and key events to
 * the KeyboardPlayer, which holds the playing state. After a mouse press, a key press and each
 * tick, the timer's interval is taken again from the player, so the player decides how quickly it
 * is ticked. Open and Wake are what the main window calls.
 */
#include "app/keyboard_form.h"

#include "words/tr.h"

using words::Tr;

// player is initialised after every control, so the controls it receives by reference are already
// built. If its member declaration were moved above them, it would be handed unconstructed
// objects.
TForm3::TForm3(const AppState& app, commands::Instrument& instrument)
    : ui::Form("Form3", Tr("Sonoquill - 鍵盤"), commands::kKeyboardWidth + 16, 310),
      Image1(this, "Image1"),
      Label7(this, "Label7"),
      Label1(this, "Label1"),
      Button1(this, "Button1"),
      Button2(this, "Button2"),
      Label2(this, "Label2"),
      TrackBar1(this, "TrackBar1"),
      CheckBox1(this, "CheckBox1"),
      Label3(this, "Label3"),
      TrackBar2(this, "TrackBar2"),
      Label6(this, "Label6"),
      Label4(this, "Label4"),
      Label5(this, "Label5"),
      player(app, instrument,
             {Image1, Label1, Label2, TrackBar1, CheckBox1, Label3, TrackBar2, Label4, Label5,
              Label6}) {
  Image1.SetBounds(8, 8, commands::kKeyboardWidth, commands::kKeyboardHeight);
  Image1.SetAccessibleName(Tr("鍵盤"));
  Image1.SetRole(ui::AccessibleRole::Picture);
  Label7.SetBounds(8, 136, 560, 12);
  Label7.SetCaption(
      Tr("鍵盤に書かれた文字のキーとマウスで演奏できます。オクターブは PageDown / PageUp "
         "で変わります。"));
  Label1.SetBounds(8, 166, 84, 12);
  Button1.SetBounds(96, 160, 100, 25);
  Button1.SetCaption(Tr("オクターブ下げ"));
  Button2.SetBounds(200, 160, 100, 25);
  Button2.SetCaption(Tr("オクターブ上げ"));
  Label2.SetBounds(8, 202, 84, 12);
  TrackBar1.SetBounds(96, 198, 201, 21);
  TrackBar1.SetAccessibleName(Tr("イメージ"));
  CheckBox1.SetBounds(312, 198, 180, 21);
  CheckBox1.SetCaption(Tr("選択中の画像に従う"));
  Label3.SetBounds(8, 234, 84, 12);
  TrackBar2.SetBounds(96, 230, 201, 21);
  TrackBar2.SetAccessibleName(Tr("音量"));
  Label6.SetBounds(312, 234, 60, 12);
  Label4.SetBounds(8, 266, 560, 12);
  Label5.SetBounds(8, 286, 560, 12);

  Timers = {&Timer1};
  Timer1.OnTimer = [this] { Timer1Timer(); };
  Button1.OnClick = [this] { Button1Click(); };
  Button2.OnClick = [this] { Button2Click(); };
  TrackBar1.OnChange = [this] { TrackBar1Change(); };
  CheckBox1.OnClick = [this] { CheckBox1Click(); };
  TrackBar2.OnChange = [this] { TrackBar2Change(); };
  Image1.OnMouseDown = [this](ui::MouseButton b, int x, int y) {
    player.KeysMouseDown(b, x, y);
    Timer1.SetInterval(player.TickInterval());
  };
  Image1.OnMouseMove = [this](int x, int y) { player.KeysMouseMove(x, y); };
  Image1.OnMouseUp = [this](ui::MouseButton b, int x, int y) { player.KeysMouseUp(b, x, y); };
  OnKeyDown = [this](const std::string& key, bool autoRepeat) {
    player.KeyDown(key, autoRepeat);
    Timer1.SetInterval(player.TickInterval());
  };
  OnKeyUp = [this](const std::string& key) { player.KeyUp(key); };
  OnFocusLost = [this] { player.FocusLost(); };
  OnClose = [this] {
    // The player hears of the close first, and only then is asked whether it still needs ticks. So
    // after the window hides, the timer keeps running only if the player says so.
    FormClose();
    Timer1.SetEnabled(player.NeedsTicks());
  };

  TabOrder = {&Button1, &Button2, &TrackBar1, &CheckBox1, &TrackBar2};
  AddButtonShortcut(Button1, "PgDown");
  AddButtonShortcut(Button2, "PgUp");
}

void TForm3::Wake() {
  player.Wake();
  // The busy interval is set directly rather than asked of the player, so the next tick comes at
  // the quick pace whatever interval the player last gave.
  Timer1.SetInterval(commands::KeyboardPlayer::kBusyIntervalMs);
}

void TForm3::Open() {
  player.Opened();
  Timer1.SetEnabled(true);
  Show();
  BringToFront();
}
