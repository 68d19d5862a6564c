// The window's pixels: the character cell of its font and a frame of output pixels, shared by
// the frame drawing and the overlay drawn over it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/model/machine.h"

namespace wayplan::window {

inline constexpr int cellWidth = 8;
inline constexpr int cellHeight = 16;
inline constexpr int textPictureWidth = TextScreen::columns * cellWidth;
inline constexpr int textPictureHeight = TextScreen::rows * cellHeight;
// The window is never smaller than the largest picture at scale 1.
inline constexpr int minimumWidth = 640;
inline constexpr int minimumHeight = 480;
// The cursor's lines in a cell, as the VGA's default text cursor: the two bottom rows.
inline constexpr int cursorFirstRow = 14;

// Pixels as 0xRRGGBB, row by row.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  void resize(int w, int h) {
    width = w;
    height = h;
    pixels.assign(static_cast<std::size_t>(w) * h, 0);
  }
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

}  // namespace wayplan::window
