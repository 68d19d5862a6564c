#pragma once

#include <cstdint>
#include <cstdlib>
#include <utility>

namespace wayplan {

// Calls plot(x, y) for every pixel of the one-pixel-wide line from (x1, y1) to (x2, y2), both
// ends included (Bresenham). The walk always runs up the major axis, so a line and its reverse
// give the same pixels.
template <class Plot>
void forEachLinePixel(int x1, int y1, int x2, int y2, Plot&& plot) {
  const std::int64_t dx = std::llabs(static_cast<std::int64_t>(x2) - x1);
  const std::int64_t dy = std::llabs(static_cast<std::int64_t>(y2) - y1);
  const bool steep = dy > dx;
  if (steep ? y1 > y2 : x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  if (!steep) {
    const int step = y1 < y2 ? 1 : -1;
    std::int64_t error = dx / 2;
    int y = y1;
    for (std::int64_t x = x1; x <= x2; ++x) {
      plot(static_cast<int>(x), y);
      error -= dy;
      if (error < 0) {
        y += step;
        error += dx;
      }
    }
  } else {
    const int step = x1 < x2 ? 1 : -1;
    std::int64_t error = dy / 2;
    int x = x1;
    for (std::int64_t y = y1; y <= y2; ++y) {
      plot(x, static_cast<int>(y));
      error -= dx;
      if (error < 0) {
        x += step;
        error += dy;
      }
    }
  }
}

}  // namespace wayplan
