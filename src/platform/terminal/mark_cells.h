#pragma once

#include <string>
#include <vector>

#include "platform/model/machine.h"
#include "platform/terminal/frames.h"

namespace wayplan {

// Where a mark of the map in view stands in a terminal frame: the cell of its dot and the cells
// of its label, as the user sees them. A terminal reports a click by its cell, far coarser than
// a pixel; the click is taken to the mark shown in or next to that cell.
struct MarkCells {
  int dotColumn = -1, dotRow = -1;                     // dotRow -1: no dot to see
  int labelStart = 0, labelRow = -1, labelLength = 0;  // labelRow -1: no label shown
};

// The text the surface wrote as the mark's label, by its text and place; -1 when none is left.
int labelRunOf(const Raster& raster, const CurrentMark& mark);

// For a map shown as a picture of the surface (an image, or symbols without text): each mark of
// `marks` at the cells `layout` puts its dot and its label's box in. Off-map marks have none.
std::vector<MarkCells> pictureMarkCells(const Raster& raster, const std::vector<CurrentMark>& marks,
                                        const SurfaceLayout& layout);

// The mark whose dot or label lies in cell (column, row) or in a cell next to it: the nearest
// one, by cells then by the distance between the cells' middles, the earlier in the list when
// they tie; -1 when there is none.
int markAtCell(const std::vector<MarkCells>& cells, int column, int row);

// For a map shown as an image: a copy of the surface with a ring round each picked mark's dot,
// inside the map square of side `mapSide`, so that a line to empty space can't pass for a pick.
// The surface itself is never drawn on.
Raster ringPicked(const Raster& raster, const std::vector<CurrentMark>& picked, int mapSide);
inline constexpr int pickRingRadius = 7;
inline constexpr std::uint8_t pickRingColor = 13;  // light magenta, which no map uses

// A text of the overlay as characters: UTF-8 where it is valid UTF-8, else code page 437.
std::u32string overlayText(const std::string& text);

}  // namespace wayplan
