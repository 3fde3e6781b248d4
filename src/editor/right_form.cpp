#include "editor/right_form.h"

namespace {
const EditorLayout kRightLayout{"K1", "K2", 412, {150, 300}, 153, 520, 312};
}

TForm2::TForm2(AppState& appState, ui::MessageBoxService& boxService, EditorForm& mainWindow)
    : EditorForm(appState, boxService, "Form2", "Sonoquill - Rch", 742, 431, kRightLayout,
                 appState.SelectedSegmentR),
      mainWindow_(mainWindow) {
  PopupMenu1.Add(K1);
  PopupMenu1.Add(K2);
  appState.Form2 = this;
  // Quitting from here closes the main window, which ends the program.
  KeyCommands.push_back({"Ctrl+Q", [this] { mainWindow_.Close(); }});
}

void TForm2::FormCreate() {
  editor.InitCanvas();
}
