#pragma once

#include "platform/model/machine.h"
#include "platform/terminal/screen_encoder.h"

namespace wayplan {

// Where the surface lands in the terminal: `columns` x `rows` cells from cell (left, top), the
// surface scaled by the same factor in both directions, taking a cell as `cellWidth` x
// `cellHeight` units (for half blocks one unit is one half cell).
struct SurfaceLayout {
  int left = 0, top = 0;
  int columns = 0, rows = 0;
  int surfaceWidth = 640, surfaceHeight = 480;
  int unitsWide = 0, unitsHigh = 0;   // the scaled surface, in units
  int cellWidth = 1, cellHeight = 2;  // units per cell

  // The surface pixel under the middle of a terminal cell (0-based), clamped to the surface.
  void cellToPixel(int column, int row, int& x, int& y) const;
};

SurfaceLayout fitSurface(int surfaceWidth, int surfaceHeight, int terminalColumns, int terminalRows,
                         int cellWidth, int cellHeight);

inline constexpr int minimumColumns = TextScreen::columns;
inline constexpr int minimumRows = TextScreen::rows;

// The text screen at the top left of a terminal of `columns` x `rows` (at least 80 x 25).
CellGrid textFrame(const TextScreen& screen, int columns, int rows);
TermCursor textCursor(const TextScreen& screen);

// The request for a larger terminal, centred in the terminal as it is.
CellGrid tooSmallFrame(int columns, int rows);

// The surface made smaller, each pixel standing for a box of the surface. Where the box holds
// a colour that stands out from the background of its block of `blockWidth` x `blockHeight`
// pixels (a terminal cell: a line, a stroke of text), it takes that colour, so that thin lines
// survive; otherwise the box's most common colour.
Raster shrinkKeepingLines(const Raster& raster, int width, int height, int blockWidth,
                          int blockHeight);

// The surface in half blocks (two pixel rows per cell) in the 16 colours, fitted to the
// terminal, shrunk keeping lines.
CellGrid halfBlockFrame(const Raster& raster, int columns, int rows);
// The same into the cells of `layout` (one unit a column, two a row) within `grid`.
void halfBlocks(const Raster& raster, const SurfaceLayout& layout, CellGrid& grid);
SurfaceLayout halfBlockLayout(const Raster& raster, int columns, int rows);

}  // namespace wayplan
