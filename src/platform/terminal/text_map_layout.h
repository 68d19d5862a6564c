#pragma once

#include "platform/terminal/frames.h"

namespace wayplan {

// The longest line of the help panels and the questions beside the map, in characters.
inline constexpr int panelMinimumWidth = 26;

// The map in character cells. The map square (surface pixels 0 to mapSide both ways, mapSide
// being the surface's largest y) is shown at the largest scale that leaves the columns to its
// right wide enough for the panel's lines; the panel's texts are set there as lines of text.
struct TextMapLayout {
  SurfaceLayout surface;  // the whole surface at the map's scale, from cell (0, 0)
  int mapSide = 479;
  int mapColumns = 0, mapRows = 0;
  int panelLeft = 0;  // the panel's first column; it runs on to the terminal's right edge
};

TextMapLayout textMapLayout(int surfaceWidth, int surfaceHeight, int columns, int rows);

}  // namespace wayplan
