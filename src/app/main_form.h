// The main window: the editor of the left (or only) channel, the controls of every command, and
// the one place that wires each control's event to its command. Its named handlers are one-line
// forwards to the command objects, which hold only the controls and services they use.
#pragma once

#include "app/keyboard_form.h"
#include "app/services.h"
#include "commands/block_loading.h"
#include "commands/dialog_folder.h"
#include "commands/file_commands.h"
#include "commands/generate.h"
#include "commands/generated_views.h"
#include "commands/instrument_commands.h"
#include "commands/main_settings.h"
#include "commands/picture_files.h"
#include "commands/playback.h"
#include "commands/setting_commands.h"
#include "editor/editor_form.h"
#include "editor/right_form.h"
#include "state/app_state.h"

class TForm1 : public EditorForm {
 public:
  // `right` is the right-channel window, made before this one: the commands here work on its
  // pictures, views and status bar too.
  TForm1(AppState& app, Services& services, TForm2& right);

  Services& services;

  ui::Label Label3;
  ui::Label Label4;
  ui::Button Button2;
  ui::Memo Memo1;
  ui::RadioGroup RadioGroup1;
  ui::Button Button3;
  ui::Button Button4;
  ui::RadioGroup RadioGroup2;
  ui::TrackBar TrackBar1;
  ui::Button Button5;

  ui::MenuItem K3;
  ui::MenuItem K4;
  ui::MenuItem K5;
  ui::MenuItem N2;
  ui::MenuItem K1;
  ui::MenuItem K2;
  ui::MenuItem N1;
  ui::MenuItem Rch1;
  ui::MenuItem N3;
  ui::MenuItem& K6 = CopyItem;
  ui::MenuItem& K7 = PasteItem;

  // The file dialogs of every command here, which share the folder last used.
  commands::DialogFolder dialogFolder;
  // The settings the controls keep, and the commands, each below the ones it uses.
  commands::MainSettings settings;
  commands::GeneratedViews views;
  commands::Playback playback;
  commands::Generate generate;
  commands::BlockLoading blockLoading;
  commands::SettingCommands settingCommands;
  commands::FileCommands files;
  // Each window's picture files; both log here.
  commands::PictureFiles pictures;
  commands::PictureFiles rightPictures;
  // The instrument of the run, which plays this window's pictures, and its window "鍵盤".
  commands::Instrument instrument;
  TForm3 keyboard;

  void FormCreate();
  void FormClose();
  long WndProc(const ui::Message& m) override;
  void K1Click();  // volume control
  void K2Click();  // audio properties

  void Button2Click() { generate.Run(); }
  void RadioGroup1Click() { settingCommands.IntervalChanged(); }
  void RadioGroup2Click() { settingCommands.ChannelsChanged(); }
  void Rch1Click() { settingCommands.ShowRightChannel(); }
  void K3Click() { settingCommands.New(); }
  void Button3Click() { playback.Play(); }
  void Button4Click() { playback.Stop(); }
  void OnWaveOutDone() { playback.OnWaveOutDone(); }
  void TrackBar1Change() { blockLoading.ShowChosenSecond(); }
  void Button5Click() { blockLoading.Load(); }
  void K4Click() { files.Open(); }
  void K5Click() { files.Save(); }
  void KeyboardItemClick() { keyboard.Open(); }

 private:
  TForm2& right_;
};

// The version test run at start-up: true for 6.0 on the NT platform and for 6.1.
void CheckOsVersion(AppState& app, unsigned major, unsigned minor, unsigned platformId);
