// The right-channel window: the same editor as the main window, for the right channel's ten
// pictures, and nothing of the main window's commands. Closing it only hides it.
#pragma once

#include "editor/editor_form.h"

class TForm2 : public EditorForm {
 public:
  // `mainWindow` is the partner for copy and paste, and its interval setting decides the time
  // labels here too.
  TForm2(AppState& app, ui::MessageBoxService& boxes, EditorForm& mainWindow);

  // Copy and paste under this window's own item names.
  ui::MenuItem& K1 = CopyItem;
  ui::MenuItem& K2 = PasteItem;

  EditorForm& OtherEditor() override { return mainWindow_; }
  int TimeLabelFactor() const override { return mainWindow_.TimeLabelFactor(); }
  void FormCreate();

 private:
  EditorForm& mainWindow_;
};
