// Where the program's texts become words in the user's language. The texts are written in the
// code in Japanese, marked with Tr() where they are shown, or with N_() where they are kept
// before they are shown; po/en.po holds their English.
#pragma once

#include <string>

#include "words/catalogue.h"

// Marks a text for the catalogue where it cannot be translated yet (a constant made before the
// program chose its language); Tr() translates it where it is shown.
#define N_(text) text

namespace words {

// From now on the program's words come from `catalogue`; nullptr goes back to the source texts.
// Called once at start, before any window exists, and by tests.
void Use(const Catalogue* catalogue);

// The text in the user's language: the catalogue's translation, or `source` itself. A format
// stays a format, so the compiler checks the arguments Format() is given against the source.
__attribute__((format_arg(1))) const char* Tr(const char* source);

// printf-style formatting into a string, for translated formats such as Tr("再生位置 %d秒").
__attribute__((format(printf, 1, 2))) std::string Format(const char* format, ...);

}  // namespace words
