// The main window: the editor of the left (or only) channel plus every command of the program.
// This header declares the whole window; the handlers of each command live with their subsystem
// (synth/, playback/, wavefile/), and this folder holds the frame: the controls, start-up, the
// message dispatch, the sound tools and the settings that the controls keep.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "app/services.h"
#include "state/app_state.h"
#include "state/playback_state.h"
#include "editor/editor_form.h"

namespace os {
class SecondCore;
}

// The interval setting "間隔" and what the program derives from it.
struct SegmentInterval {
  bool hundredMsec = true;  // "100 msec" per segment; otherwise "10 msec"

  // Frames that one picture column makes.
  int SamplesPerColumn() const { return hundredMsec ? 10 : 1; }
  // Factor of the segment time labels (milliseconds per tenth of a segment).
  int LabelFactor() const { return hundredMsec ? 10 : 1; }
  // Horizontal scale of the generated-waveform view: the "10 msec" view shows the repeated tenth
  // ten times wider.
  int ViewScale() const { return hundredMsec ? 1 : 10; }
};

class TForm1 : public EditorForm {
 public:
  TForm1(AppState& app, Services& services);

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

  PlaybackState playback;

  // How long an Open or a Save runs before status panel 1 shows its progress (tests lower it).
  std::chrono::milliseconds FileProgressDelay{500};

  // The settings the window keeps in its controls. Everything that needs one of them for its
  // meaning asks here.
  SegmentInterval Interval() const { return {RadioGroup1.ItemIndex() == 1}; }
  // "チャンネル": 1 for "モノラル", 2 for "ステレオ".
  int ChannelCount() const { return RadioGroup2.ItemIndex() + 1; }
  // Playback runs exactly while "再生" is disabled.
  bool IsPlaying() const { return !Button3.Enabled(); }
  // The second of the opened file that the track bar chooses.
  int ChosenSecond() const { return TrackBar1.Position(); }

  EditorForm& OtherEditor() override;
  int TimeLabelFactor() const override { return Interval().LabelFactor(); }

  // Application frame (app/).
  void FormCreate();
  void FormClose();
  long WndProc(const ui::Message& m) override;
  void K1Click();  // volume control
  void K2Click();  // audio properties

  // Synthesis and its commands (synth/).
  void Button2Click();
  void RadioGroup1Click();
  void RadioGroup2Click();
  void Rch1Click();
  void K3Click();
  void SynthesizeMono();
  void SynthesizeStereo();
  // After the pictures are in copy 0: the repetition, copy 1, the write-back.
  void FinishBlock(int channels);
  // With a file loaded, the block replaces the second it was loaded from (CurrentBlock).
  void WriteBackBlock();
  // Redraws the main window's view from copy `copy` of the block, or in stereo both windows'
  // views from its two channels.
  void DrawGeneratedView(int copy, bool stereo);

  // Playback and block navigation (playback/).
  void Button3Click();
  void Button4Click();
  void OnWaveOutDone();
  void RefillPlaybackBuffer(int i);
  void ReportWaveOutError(audio::MMRESULT code);
  void ReportMmioError(audio::MMRESULT code);
  void TrackBar1Change();
  void Button5Click();
  void RenderSegmentMono(int k);
  void RenderSegmentStereo(int k);
  // Both channels' ten pictures, the right channel's on `core`.
  void RenderBothChannelsAtOnce(os::SecondCore& core);

  // WAV files (wavefile/).
  void K4Click();
  void K5Click();
  // What "開く..." does with the file its dialog gives; also for a file named on the command
  // line or dropped on a window. `path` is UTF-8, as given.
  void OpenWaveFile(const std::string& path);
};

// The version test run at start-up: true for 6.0 on the NT platform and for 6.1.
void CheckOsVersion(AppState& app, unsigned major, unsigned minor, unsigned platformId);
