#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/model/machine.h"
#include "platform/terminal/frames.h"
#include "platform/terminal/screen_encoder.h"

namespace wayplan {

// Whether the text of a run is still on the surface (not wiped, not drawn over).
bool textRunShown(const Raster& raster, const TextRun& run);

// The text of a run without the blanks it ends with.
std::string_view trimmedText(const TextRun& run);

// Surface pixels and the terminal cells a layout puts them in.
struct CellMap {
  const Raster& raster;
  const SurfaceLayout& layout;

  int column(int x) const;
  int row(int y) const;
  // The surface pixels a cell shows: [x0, x1) x [y0, y1).
  void pixels(int column, int row, int& x0, int& y0, int& x1, int& y1) const;
  // The colour around a text in a cell: the most common one other than the text's.
  std::uint8_t background(int column, int row, std::uint8_t textColor) const;
  // Whether the cell shows pixels of the run's own colour inside the run's box.
  bool holdsInk(int column, int row, const TextRun& run) const;
};

// Which text took each cell of a grid: -1 for none.
struct CellOwners {
  int width = 0;
  std::vector<int> owner;

  explicit CellOwners(const CellGrid& grid) : width(grid.width), owner(grid.cells.size(), -1) {}
  int& at(int column, int row) { return owner[static_cast<std::size_t>(row) * width + column]; }
  int at(int column, int row) const {
    return owner[static_cast<std::size_t>(row) * width + column];
  }
};

// Blanks the cells in [firstColumn, endColumn) x [0, endRow) that show the strokes of `run`
// and no text yet: the strokes around the characters would only blur them.
void clearStrokes(const CellMap& map, const TextRun& run, const CellOwners& owners, int firstColumn,
                  int endColumn, int endRow, CellGrid& grid);

// Writes `text` from cell (start, row) in the run's colour on the colour around it, and marks
// the cells as taken by text `index`.
void writeText(const CellMap& map, const TextRun& run, std::string_view text, int start, int row,
               int index, CellOwners& owners, CellGrid& grid);

// Writes the surface's texts into a frame of symbols as character cells, so that IDs and help
// texts read as text: each centred on where it was drawn, in its colour, on the colour around
// it, running on past the surface's right edge where it must. A text that would land on cells an
// earlier text took, when it starts and ends to the right of or below that text, moves on to the
// next free cells or the next row, so texts drawn side by side or line by line stay apart.
void overlayTextRuns(const Raster& raster, const SurfaceLayout& layout, CellGrid& grid);

}  // namespace wayplan
