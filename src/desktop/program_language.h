// The language the program speaks, chosen once at start: English where the user's first interface
// language is English and the English catalogue can be read, else the Japanese source texts.
#pragma once

#include <ostream>

#include "words/language.h"

namespace desktop {

// Makes the chosen language's words the program's. A missing or broken English catalogue is said
// once on `err`, and the program speaks Japanese. The catalogue is looked for in
// $SONOQUILL_LOCALEDIR, else in ../share/locale beside the program (installed, and in the build
// tree).
words::Language UseProgramLanguage(std::ostream& err);

}  // namespace desktop
