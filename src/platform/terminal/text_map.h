#pragma once

#include "platform/model/machine.h"
#include "platform/terminal/frames.h"
#include "platform/terminal/mark_cells.h"
#include "platform/terminal/screen_encoder.h"
#include "platform/terminal/text_map_layout.h"

namespace wayplan {

// Completes a text map over the picture of the map square in `grid` (made for layout.surface):
// the frame in line characters, navaid dots, labels as text (each whole, none over another; one
// that finds no free cells in its row is left out), the scale bar, both lines of the cross-hair,
// the panel's lines, and what the overlay shows: the picked marks' labels reversed in the route's
// colour, the current mark's label in reverse colours (named as off the map where it is), the ID
// entry and the route strip beside the panel. Returns where the terminal's cursor is to stand;
// `marks`, when given, gets where each mark of overlay.marks stands.
TermCursor drawTextMap(const Raster& raster, const OverlayState& overlay,
                       const TextMapLayout& layout, CellGrid& grid,
                       std::vector<MarkCells>* marks = nullptr);

// For a map shown as an image: what the overlay shows, as a line of text in row `row` of `grid`
// (a row the image leaves free): the current mark's label reversed (named as off the map where
// it is), the ID entry after it, and the route strip in one line where `withStrip` says so.
// Returns where the cursor is to stand.
TermCursor drawOverlayLine(const OverlayState& overlay, int row, CellGrid& grid,
                           bool withStrip = false);

// For a map shown as an image: the route strip in the columns from `left` to the grid's right
// edge, from the top row down; first, where `markAndEntry` says so (no row is left below the
// image), the current mark and the ID entry. Returns where the cursor is to stand.
TermCursor drawOverlayBeside(const OverlayState& overlay, int left, bool markAndEntry,
                             CellGrid& grid);

}  // namespace wayplan
