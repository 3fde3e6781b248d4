/*
 * Builds the right-channel window from EditorForm with its own layout and AppState's right-channel
 * selection. Its popup menu gets copy, paste, the picture-file items and the keyboard item.
 */
#include "editor/right_form.h"

#include <string>

namespace {
const EditorLayout kRightLayout{"K1", "K2", 412, {150, 300}, 153, 520, 312};
}

TForm2::TForm2(AppState& appState, ui::MessageBoxService& boxService)
    : EditorForm(appState, boxService, "Form2", "Sonoquill - Rch", 742, 431, kRightLayout,
                 appState.SelectedSegmentR) {
  PopupMenu1.Add(K1);
  PopupMenu1.Add(K2);
  for (ui::MenuItem* item :
       {&PictureFilesSeparator, &ExportPicturesItem, &ImportPicturesItem, &ExportWavetableItem,
        &ImportWavetableItem, &KeyboardSeparator, &KeyboardItem}) {
    PopupMenu1.Add(*item);
  }
  // The view's own caption under the right channel.
  Image2.SetAccessibleName(GeneratedViewName() + " Rch");
}

// The canvas and thumbnails exist only once this has run.
void TForm2::FormCreate() {
  editor.InitCanvas();
}
