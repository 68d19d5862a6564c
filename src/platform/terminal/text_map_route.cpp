// What the overlay shows of the route on a text map: the picked marks, where each mark stands
// for the mouse, and the route strip beside the panel.
#include <algorithm>
#include <cmath>

#include "platform/terminal/route_strip.h"
#include "text_map_steps.h"

namespace wayplan::text_map {

namespace {

// A picked mark's label: dark on the route lines' yellow.
constexpr std::uint8_t pickedText = colour::black, pickedBackground = colour::yellow;
constexpr std::uint8_t stripText = colour::black;
// The strip's heading reversed in a colour of its own, apart from the highlight's blue and red.
constexpr std::uint8_t stripHeadingText = colour::white, stripHeadingBackground = colour::cyan;
// The hint under the split prompt, in the prompt's brown.
constexpr std::uint8_t hintText = colour::brown;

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

void TextMap::writeInFreeRows(const std::vector<std::u32string>& lines, int row, TermCell look,
                              TermCell firstLook) {
  bool first = true;
  for (const std::u32string& line : lines) {
    while (row < layout_.mapRows &&
           std::find(panelRows_.begin(), panelRows_.end(), row) != panelRows_.end())
      ++row;
    if (row >= layout_.mapRows || row >= grid_.height) return;
    TermCell cell = first ? firstLook : look;
    for (std::size_t k = 0; k < line.size(); ++k) {
      const int column = layout_.panelLeft + static_cast<int>(k);
      if (column >= grid_.width) break;
      cell.ch = line[k];
      grid_.at(column, row) = cell;
    }
    first = false;
    ++row;
  }
}

void TextMap::drawRouteStrip(const OverlayState& overlay) {
  if (!overlay.stripShown) return;
  const int width = grid_.width - layout_.panelLeft;
  std::vector<std::u32string> lines;
  bool heading = false;
  const int first = entryRow() + 1;
  int room = 0;
  for (int row = first; row < std::min(layout_.mapRows, grid_.height); ++row)
    room += std::find(panelRows_.begin(), panelRows_.end(), row) == panelRows_.end();
  for (StripLine& line : routeStripLines(overlay.strip, width, room)) {
    if (lines.empty()) heading = line.heading;
    lines.push_back(std::move(line.text));
  }
  const auto background = static_cast<std::uint8_t>(panelBackground_);
  const TermCell look{U' ', stripText, background};
  // Below the ID entry's row, in the rows the panel's lines leave free.
  writeInFreeRows(lines, first, look,
                  heading ? TermCell{U' ', stripHeadingText, stripHeadingBackground} : look);
}

void TextMap::drawPromptHint(const OverlayState& overlay) {
  if (!overlay.hintShown || overlay.hint.empty()) return;
  // Under the split prompt's lines, which end at fifteen line units of the panel.
  const int unit = std::max(1, static_cast<int>(std::lround(side_ / 30.0)));
  int row = map_.row(12 * unit) + 1;
  for (const auto& [bottom, lineRow] : panelLineBottoms_)
    if (bottom <= 15 * unit + unit / 2) row = std::max(row, lineRow + 1);
  const TermCell look{U' ', hintText, static_cast<std::uint8_t>(panelBackground_)};
  writeInFreeRows(wrapText(overlayText(overlay.hint), grid_.width - layout_.panelLeft), row, look,
                  look);
}

}  // namespace wayplan::text_map
