/*
 * Geometry for placing a second window. PlaceBeside picks the frame's top-left corner from the
 * anchor's frame and the screen. FrameMargins gives the frame's thickness round a client area.
 */
#include "desktop/window_placement.h"

#include <algorithm>

namespace desktop {

QPoint PlaceBeside(const QRect& anchor, const QSize& frameSize, const QRect& screen) {
  const QPoint candidates[] = {
      {anchor.right() + 1, anchor.top()},
      {anchor.left(), anchor.bottom() + 1},
      {anchor.left() - frameSize.width(), anchor.top()},
      {anchor.left(), anchor.top() - frameSize.height()},
  };
  for (const QPoint& at : candidates) {
    if (screen.contains(QRect(at, frameSize))) return at;
  }
  // The largest corner that keeps the window whole, but never left of or above the screen.
  const int x =
      std::max(screen.left(), std::min(anchor.left(), screen.right() + 1 - frameSize.width()));
  const int y = std::max(screen.top(),
                         std::min(anchor.bottom() + 1, screen.bottom() + 1 - frameSize.height()));
  return {x, y};
}

QMargins FrameMargins(const QRect& frame, const QRect& client) {
  const QMargins known(client.left() - frame.left(), client.top() - frame.top(),
                       frame.right() - client.right(), frame.bottom() - client.bottom());
  // A top margin of zero means the frame and client coincide, so no frame is known yet and the
  // guess is used.
  if (known.top() > 0) return known;
  return {4, 32, 4, 4};
}

}  // namespace desktop
