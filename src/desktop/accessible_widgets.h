// What a screen reader finds in the windows, through Qt's accessibility (AT-SPI on Linux): the
// widgets whose role or parts Qt cannot tell by itself get interfaces of their own here. The title
// bar of ours is a title bar whose buttons a screen reader can press.
#pragma once

namespace desktop {

// Puts the interfaces in place for every widget made from now on; once per program.
void InstallAccessibleWidgets();

}  // namespace desktop
