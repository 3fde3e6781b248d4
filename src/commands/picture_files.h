// "画像の書き出し...", "画像の読み込み...", "ウェーブテーブルの書き出し..." and
// "ウェーブテーブルの読み込み...": one window's ten pictures out as a PNG strip for paint programs
// and back in, out as a wavetable for synthesizers, and a wavetable made elsewhere in to be
// redrawn. Each window has its own; both log in the main window's memo.
#pragma once

#include <string>

#include "editor/segment_editor.h"
#include "platform/ui/control.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "state/app_state.h"

namespace commands {

class PictureFiles {
 public:
  struct Services {
    ui::MessageBoxService& boxes;
    ui::FileDialogService& files;
    ui::ChoiceDialogService& choices;
  };
  // `window` owns the pictures and titles the boxes; `log` is the main window's memo.
  PictureFiles(const AppState& app, ui::Memo& log, const Services& services, const ui::Form& window,
               SegmentEditor& editor)
      : app_(app), log_(log), services_(services), window_(window), editor_(editor) {}

  // The dialog, then the matching ...To / ...From.
  void ExportPictures();
  void ImportPictures();
  void ExportWavetable();
  void ImportWavetable();

  // The stored pictures as a strip. A failure leaves the target as it was and says why.
  void ExportPicturesTo(const std::string& path);
  // A strip replaces all ten pictures, an image of one picture's size the selected one; any
  // other image is refused with a box, and nothing changes. The block changes only at the next
  // "生成".
  void ImportPicturesFrom(const std::string& path);
  // Frame k from picture k, at the current sampling rate's cycle length.
  void ExportWavetableTo(const std::string& path);
  // A single cycle replaces the selected picture, a table of frames all ten; a file whose
  // length tells no frame size asks for one. A refused file, or a question cancelled, changes
  // nothing. The block changes only at the next "生成".
  void ImportWavetableFrom(const std::string& path);

 private:
  void ReportWriteFailure(const std::string& text, const std::string& reason);
  // A box and two memo lines saying why a file was not read.
  void ReportReadRefusal(const std::string& text, const std::string& detail);

  const AppState& app_;
  ui::Memo& log_;
  Services services_;
  const ui::Form& window_;
  SegmentEditor& editor_;
  // What the export dialogs suggest: Save's "NoName" with the kind of file, then the last name
  // chosen.
  std::string lastPictureName_ = "NoName.png";
  std::string lastWavetableName_ = "NoName_wavetable.wav";
};

}  // namespace commands
