// The segment picture that both windows edit and every command reads or draws: ten to a channel,
// each 510 x 240, the sound columns right of a 30-pixel margin and the scanned rows between two
// 20-pixel bands.
#pragma once

constexpr int kSegmentCount = 10;
constexpr int kCanvasLeftMargin = 30;
constexpr int kCanvasTopMargin = 20;
// Sound columns after the left margin.
constexpr int kSoundColumns = 480;
constexpr int kCanvasWidth = kCanvasLeftMargin + kSoundColumns;
constexpr int kCanvasHeight = 240;
