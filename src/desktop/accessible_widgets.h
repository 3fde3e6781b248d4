// What a screen reader finds in the windows, through Qt's accessibility (AT-SPI on Linux). Qt's
// own widgets tell it most; the widgets of ours get interfaces here: each window is a window
// named by its title, the canvas a canvas and the views pictures, named in the window's words;
// the thumbnail box a list of "イメージ1" to "イメージ10" whose chosen one is selected and which a
// screen reader can choose; the status bar's panels labels that say what they show; and the
// title bar of ours a tool bar whose buttons a screen reader can press.
#pragma once

namespace desktop {

// Puts the interfaces in place for every widget made from now on; once per program.
void InstallAccessibleWidgets();

}  // namespace desktop
