// Where a second window first shows: beside another window, below it or on its far side, where
// it fits whole on the screen; else as close to that as the screen allows, never off it. Window
// managers place a new window by their own rules, which may put part of it off a short screen
// (a stacking placement under a window centred on a 1000-pixel-high screen), and a compositor
// that places windows itself ignores the position.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace desktop {

// The top-left corner of the frame of a window whose frame is `frameSize`, placed next to
// `anchor` (the other window's frame) within `screen` (the screen's available area). Tried in
// turn: right of the anchor, below it, left of it, above it; the first that fits whole wins.
// When none fits, the window goes below the anchor's top edge, right of its left edge, pushed
// back onto the screen (its top-left corner stays on the screen when it is larger).
QPoint PlaceBeside(const QRect& anchor, const QSize& frameSize, const QRect& screen);

// The frame round a window's client area as the window manager draws it: the anchor's own when
// it has one yet, else a generous guess (the title bar and borders of common window managers),
// so that a guess never lets the window run off the screen.
QMargins FrameMargins(const QRect& frame, const QRect& client);

}  // namespace desktop
