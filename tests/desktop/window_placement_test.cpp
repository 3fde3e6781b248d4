// Where the right-channel window first shows, beside the main window on the screen.
#include "desktop/window_placement.h"

#include <gtest/gtest.h>

#include <QMargins>
#include <QRect>

namespace {

struct PlacementCase {
  const char* what;
  QRect screen;
  QRect anchor;
  QSize size;
  QPoint expected;
};

// Worked cases: with room on the right, x is 908 + 744 = 1652 and y stays 231. Below uses the
// anchor's bottom, 200 + 520 = 720. Only left gives 850 - 744 = 106, only above gives 700 - 452 =
// 248, and a short screen pins y to 1000 - 452 = 548.
TEST(WindowPlacement, BesideBelowLeftOrAboveWhereItFitsElsePushedOntoTheScreen) {
  const QSize right(744, 452);  // the right-channel window with openbox's frame
  const PlacementCase cases[] = {
      {"room on the right", {0, 0, 2560, 1000}, {908, 231, 744, 520}, right, {1652, 231}},
      {"no room on the right: below", {0, 0, 1600, 1300}, {428, 200, 744, 520}, right, {428, 720}},
      {"only left", {0, 0, 1600, 1000}, {850, 231, 744, 520}, right, {106, 231}},
      {"only above", {0, 0, 1000, 1200}, {100, 700, 744, 480}, right, {100, 248}},
      {"a short screen: as low as the screen allows",
       {0, 0, 1024, 1000},
       {140, 231, 744, 520},
       right,
       {140, 548}},
      {"a screen with a panel on top", {0, 30, 1024, 970}, {140, 240, 744, 520}, right, {140, 548}},
      {"scale 2 on a short screen", {0, 0, 960, 500}, {109, -9, 743, 509}, {743, 442}, {109, 58}},
      {"wider and higher than the screen: its corner on it",
       {0, 0, 640, 400},
       {0, 0, 743, 509},
       {743, 442},
       {0, 0}},
      {"anchor far right and low", {0, 0, 1024, 1000}, {700, 300, 744, 600}, right, {280, 548}},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.what);
    const QPoint at = desktop::PlaceBeside(c.anchor, c.size, c.screen);
    EXPECT_EQ(at, c.expected);
    const QRect placed(at, c.size);
    // A window wider or higher than the screen cannot fit, so only smaller windows must lie wholly
    // on the screen.
    EXPECT_TRUE(c.screen.contains(placed) ||
                (c.size.width() > c.screen.width() || c.size.height() > c.screen.height()))
        << placed.x() << "," << placed.y();
  }
}

TEST(WindowPlacement, FrameMarginsAreTheAnchorsOwnOrAGenerousGuess) {
  // Margins are the gaps between frame and client: left 141 - 140 = 1, top 251 - 231 = 20, right
  // 884 - 883 = 1, bottom 750 - 749 = 1. Equal rectangles mean no frame yet, so the guess comes
  // back.
  EXPECT_EQ(desktop::FrameMargins({140, 231, 744, 519}, {141, 251, 742, 498}),
            QMargins(1, 20, 1, 1));
  // Not framed yet: the guess, with room for a tall title bar.
  EXPECT_EQ(desktop::FrameMargins({141, 251, 742, 498}, {141, 251, 742, 498}),
            QMargins(4, 32, 4, 4));
}

}  // namespace
