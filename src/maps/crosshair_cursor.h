#pragma once

#include <cstdint>

#include "maps/map_types.h"
#include "platform/surface.h"

namespace wayplan::picking {

// The two saved strips always hold the map as it is without the cross-hair: where a moved line
// crosses the other one, the crossing pixel is taken from the other strip, and the other line is
// mended where the moved one left it. So taking the cross-hair down leaves no stray dots.
struct CrossHairCursor {
  Surface& surface;
  CrossHair& crossHair;
  int side;
  std::int16_t cx;
  std::int16_t cy;

  static std::uint8_t* pixelAt(Image& image, int index);

  void moveColumn(std::int16_t x);
  void moveRow(std::int16_t y);
  // Saves the strips under both lines and draws them, on a map that has no cross-hair.
  void putUp();
  void takeDown();
};

}  // namespace wayplan::picking
