// The settings the main window keeps in its controls, read in one place: every command that needs
// one of them for its meaning asks here.
#pragma once

#include "platform/ui/control.h"

namespace commands {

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

class MainSettings {
 public:
  MainSettings(const ui::RadioGroup& interval, const ui::RadioGroup& channels,
               const ui::TrackBar& second)
      : interval_(interval), channels_(channels), second_(second) {}

  // "間隔": item 1 is "100 msec".
  SegmentInterval Interval() const { return {interval_.ItemIndex() == 1}; }
  // "チャンネル": 1 for "モノラル", 2 for "ステレオ".
  int ChannelCount() const { return channels_.ItemIndex() + 1; }
  // The second of the opened file that the track bar chooses.
  int ChosenSecond() const { return second_.Position(); }

 private:
  const ui::RadioGroup& interval_;
  const ui::RadioGroup& channels_;
  const ui::TrackBar& second_;
};

}  // namespace commands
