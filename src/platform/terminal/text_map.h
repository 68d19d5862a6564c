#pragma once

#include "platform/model/machine.h"
#include "platform/terminal/frames.h"
#include "platform/terminal/screen_encoder.h"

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

// Completes a text map over the picture of the map square in `grid` (made for layout.surface):
// the frame in line characters, navaid dots, labels as text (each whole, none over another; one
// that finds no free cells in its row is left out), the scale bar, both lines of the cross-hair,
// the panel's lines, and what the overlay shows: the current mark's label in reverse colours,
// the ID entry beside the panel. Returns where the terminal's cursor is to stand.
TermCursor drawTextMap(const Raster& raster, const OverlayState& overlay,
                       const TextMapLayout& layout, CellGrid& grid);

// For a map shown as an image: what the overlay shows, as a line of text in row `row` of `grid`
// (a row the image leaves free): the current mark's label reversed, the ID entry after it.
// Returns where the cursor is to stand.
TermCursor drawOverlayLine(const OverlayState& overlay, int row, CellGrid& grid);

}  // namespace wayplan
