// What the overlay shows of the route on a text map: the picked marks, where each mark stands
// for the mouse, and the route strip beside the panel.
#include <algorithm>

#include "platform/terminal/route_strip.h"
#include "text_map_steps.h"

namespace wayplan::text_map {

namespace {

// A picked mark's label: dark on the route lines' yellow.
constexpr std::uint8_t pickedText = colour::black, pickedBackground = colour::yellow;
constexpr std::uint8_t stripText = colour::black;
constexpr std::uint8_t stripHeadingText = colour::white, stripHeadingBackground = colour::blue;

}  // namespace

void TextMap::highlightPicked(const OverlayState& overlay) {
  for (const CurrentMark& mark : overlay.picked) {
    if (mark.offMap) continue;
    if (const Placement at = labelOf(mark); at.row >= 0) {
      for (int k = 0; k < at.length; ++k) {
        TermCell& cell = grid_.at(at.start + k, at.row);
        cell = TermCell{cell.ch, pickedText, pickedBackground};
      }
      continue;
    }
    // No label to show it by: its dot, where no text covers it.
    const int column = dotColumn(mark.x), row = dotRow(mark.y);
    if (inMap(column, row) && owners_.at(column, row) < 0)
      grid_.at(column, row) = TermCell{bullet, pickedText, pickedBackground};
  }
}

std::vector<MarkCells> TextMap::markCells(const OverlayState& overlay) const {
  std::vector<MarkCells> cells(overlay.marks.size());
  for (std::size_t i = 0; i < overlay.marks.size(); ++i) {
    const CurrentMark& mark = overlay.marks[i];
    if (mark.offMap) continue;
    const int label = labelRunOf(raster_, mark);
    const int column = dotColumn(mark.x), row = dotRow(mark.y);
    // A dot under another mark's label is not seen there.
    if (inMap(column, row) && (owners_.at(column, row) < 0 || owners_.at(column, row) == label)) {
      cells[i].dotColumn = column;
      cells[i].dotRow = row;
    }
    if (const Placement at = labelOf(mark); at.row >= 0) {
      cells[i].labelStart = at.start;
      cells[i].labelRow = at.row;
      cells[i].labelLength = at.length;
    }
  }
  return cells;
}

void TextMap::drawRouteStrip(const OverlayState& overlay) {
  if (!overlay.stripShown) return;
  const int width = grid_.width - layout_.panelLeft;
  // Below the ID entry's row, in the rows the panel's lines leave free.
  int row = entryRow() + 1;
  for (const StripLine& line : routeStripLines(overlay.strip, width)) {
    while (row < layout_.mapRows &&
           std::find(panelRows_.begin(), panelRows_.end(), row) != panelRows_.end())
      ++row;
    if (row >= layout_.mapRows || row >= grid_.height) return;
    const auto background = static_cast<std::uint8_t>(panelBackground_);
    for (std::size_t k = 0; k < line.text.size(); ++k)
      grid_.at(layout_.panelLeft + static_cast<int>(k), row) =
          line.heading ? TermCell{line.text[k], stripHeadingText, stripHeadingBackground}
                       : TermCell{line.text[k], stripText, background};
    ++row;
  }
}

}  // namespace wayplan::text_map
