/*
 * Draws the keyboard picture and maps picture points back to notes, both from one layout. White
 * key i starts at i * kWhiteKeyWidth and plays firstNote plus 12 per octave plus its semitone, and
 * a black key straddles the boundary after each white key that kBlackAfter marks. DrawKeyboard
 * paints the frame, then the white keys, then the black keys over them, so NoteAt tests black keys
 * first. Notes at or past kNoteCount have no looks or marks entry and are drawn greyed.
 */
#include "commands/keyboard_picture.h"

#include "platform/gdi/glyphs.h"

namespace commands {

namespace {

// Semitone of each white key in an octave, and whether a black key follows it.
constexpr int kWhiteSemitones[7] = {0, 2, 4, 5, 7, 9, 11};
// Indexed by a white key's place in its octave, C = 0 to B = 6. E and B have no black key after
// them.
constexpr bool kBlackAfter[7] = {true, true, false, true, true, true, false};

constexpr gdi::Color kFrame = 0x404040;
constexpr gdi::Color kWhite = 0xFFFFFF;
constexpr gdi::Color kBlackKey = 0x202020;
constexpr gdi::Color kWhiteHeld = 0xE8C8A8;  // pale blue, 0x00BBGGRR
constexpr gdi::Color kBlackHeld = 0x806040;
constexpr gdi::Color kWhiteSounding = 0xFFA040;  // strong blue
constexpr gdi::Color kBlackSounding = 0xC06000;
constexpr gdi::Color kWhiteOutOfRange = 0xC8C8C8;
constexpr gdi::Color kBlackOutOfRange = 0x808080;
constexpr gdi::Color kMarkOnWhite = 0x000000;
constexpr gdi::Color kMarkOnBlack = 0xFFFFFF;
constexpr gdi::Color kNameColor = 0x808080;

// The black key after a white key is centred on their boundary: index 0 gives 26 - 8 = 18, so it
// spans pixels 18 to 33.
int BlackLeft(int whiteIndex) {
  return (whiteIndex + 1) * kWhiteKeyWidth - kBlackKeyWidth / 2;
}

gdi::Color Fill(const KeyboardView& view, int note, bool black) {
  // Out-of-range notes are tested before looks is indexed, because the array holds only kNoteCount
  // entries.
  if (note >= instrument::kNoteCount) return black ? kBlackOutOfRange : kWhiteOutOfRange;
  switch (view.looks[static_cast<std::size_t>(note)]) {
    case KeyLook::Sounding:
      return black ? kBlackSounding : kWhiteSounding;
    case KeyLook::Held:
      return black ? kBlackHeld : kWhiteHeld;
    case KeyLook::Idle:
      break;
  }
  return black ? kBlackKey : kWhite;
}

void TextCentred(gdi::Canvas& canvas, int centre, int top, const std::string& text,
                 gdi::Color color, gdi::Color background) {
  if (text.empty()) return;
  // Width in fixed font cells, less one pixel, so that half of it moves the start left of
  // `centre`.
  const int width = static_cast<int>(text.size()) * gdi::BuiltInFont::kCellWidth - 1;
  canvas.fontColor = color;
  canvas.brushColor = background;
  canvas.TextOut(centre - width / 2, top, text);
}

}  // namespace

std::string NoteName(int note) {
  static constexpr const char* kNames[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                             "F#", "G",  "G#", "A",  "A#", "B"};
  // Octave numbering puts note 60 in octave 60 / 12 - 1 = 4, so 61 gives "C#4".
  return std::string(kNames[note % 12]) + std::to_string(note / 12 - 1);
}

int NoteAt(int firstNote, int x, int y) {
  // The last column, kKeyboardWidth - 1, is the frame's right edge and counts as outside the keys.
  if (x < 0 || y < 0 || x >= kKeyboardWidth - 1 || y >= kWhiteKeyHeight) return -1;
  const int white = x / kWhiteKeyWidth;
  // Only the top kBlackKeyHeight rows can hold a black key; lower rows fall through to the white
  // key.
  if (y < kBlackKeyHeight) {
    // The black key on this white key's right, or on its left.
    for (const int candidate : {white, white - 1}) {
      // The last shown white key, the top C, has no black key after it. E and B never have one.
      if (candidate < 0 || candidate >= kShownWhiteKeys - 1 || !kBlackAfter[candidate % 7]) {
        continue;
      }
      const int left = BlackLeft(candidate);
      if (x >= left && x < left + kBlackKeyWidth) {
        // The note is the white key's note plus one: candidate 8 (D of the second octave) with
        // firstNote 60 gives 60 + 12 + 2 + 1 = 75.
        return firstNote + 12 * (candidate / 7) + kWhiteSemitones[candidate % 7] + 1;
      }
    }
  }
  // Example: x = 60 below the black keys gives white key 2, firstNote + 4, an E.
  return firstNote + 12 * (white / 7) + kWhiteSemitones[white % 7];
}

void DrawKeyboard(gdi::Canvas& canvas, const KeyboardView& view) {
  canvas.brushColor = kFrame;
  // The keys are filled inside this frame-coloured ground, so what stays uncovered forms the lines
  // between keys and around the picture.
  canvas.FillRect(0, 0, kKeyboardWidth, kKeyboardHeight);
  constexpr int kMarkTop = kWhiteKeyHeight - 32;
  constexpr int kNameTop = kWhiteKeyHeight - 16;
  for (int i = 0; i < kShownWhiteKeys; ++i) {
    const int note = view.firstNote + 12 * (i / 7) + kWhiteSemitones[i % 7];
    const int left = i * kWhiteKeyWidth;
    const gdi::Color fill = Fill(view, note, false);
    canvas.brushColor = fill;
    // Starting one pixel right of the key's left edge leaves a frame line there. The next key's
    // line closes this key on the right.
    canvas.FillRect(left + 1, 1, left + kWhiteKeyWidth, kWhiteKeyHeight);
    const int centre = left + kWhiteKeyWidth / 2 + 1;
    if (note < instrument::kNoteCount) {
      TextCentred(canvas, centre, kMarkTop, view.marks[static_cast<std::size_t>(note)],
                  kMarkOnWhite, fill);
      // Only C keys carry a name, for example "C4" under note 60.
      if (note % 12 == 0) TextCentred(canvas, centre, kNameTop, NoteName(note), kNameColor, fill);
    }
  }
  for (int i = 0; i < kShownWhiteKeys - 1; ++i) {
    if (!kBlackAfter[i % 7]) continue;
    const int note = view.firstNote + 12 * (i / 7) + kWhiteSemitones[i % 7] + 1;
    const int left = BlackLeft(i);
    canvas.brushColor = kFrame;
    // A frame rectangle one row taller than the key, with the fill inset a pixel on each side,
    // outlines the black key over the white keys already drawn.
    canvas.FillRect(left, 1, left + kBlackKeyWidth, kBlackKeyHeight + 1);
    const gdi::Color fill = Fill(view, note, true);
    canvas.brushColor = fill;
    canvas.FillRect(left + 1, 1, left + kBlackKeyWidth - 1, kBlackKeyHeight);
    if (note < instrument::kNoteCount) {
      TextCentred(canvas, left + kBlackKeyWidth / 2, kBlackKeyHeight - 18,
                  view.marks[static_cast<std::size_t>(note)], kMarkOnBlack, fill);
    }
  }
}

}  // namespace commands
