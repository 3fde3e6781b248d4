// The keys of the window "鍵盤" as a picture: three octaves and the C above, white and black keys,
// each key marked with the computer key that plays it and each C with its name.
#pragma once

#include <array>
#include <string>

#include "instrument/pitch.h"
#include "platform/gdi/canvas.h"

namespace commands {

constexpr int kShownOctaves = 3;
constexpr int kShownWhiteKeys = 7 * kShownOctaves + 1;
constexpr int kWhiteKeyWidth = 26;
constexpr int kWhiteKeyHeight = 120;
constexpr int kBlackKeyWidth = 16;
constexpr int kBlackKeyHeight = 74;
constexpr int kKeyboardWidth = kShownWhiteKeys * kWhiteKeyWidth + 1;
constexpr int kKeyboardHeight = kWhiteKeyHeight + 1;

// How each key looks.
enum class KeyLook : unsigned char { Idle, Held, Sounding };

struct KeyboardView {
  int firstNote = 60;  // a C
  std::array<KeyLook, instrument::kNoteCount> looks{};
  std::array<std::string, instrument::kNoteCount> marks{};  // the computer key, or empty
};

// The note of the key under (x, y) of the picture, black keys over white ones; -1 outside the keys.
int NoteAt(int firstNote, int x, int y);

// The whole picture; notes past 127 stand greyed.
void DrawKeyboard(gdi::Canvas& canvas, const KeyboardView& view);

// "C4" for note 60.
std::string NoteName(int note);

}  // namespace commands
