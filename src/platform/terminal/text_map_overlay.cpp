// What the overlay shows on a text map, and beside a map shown as an image: the current mark's
// label reversed and the ID entry.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/model/cp437.h"
#include "platform/terminal/mark_cells.h"
#include "platform/terminal/route_strip.h"
#include "platform/terminal/text_map.h"
#include "text_map_steps.h"

namespace wayplan {

namespace {

// The look of what the overlay marks: the label's colour becomes the background.
constexpr std::uint8_t highlightText = colour::white;
constexpr std::uint8_t entryText = colour::white, entryBackground = colour::blue;
// The route strip's heading, apart from the highlight's blue and red.
constexpr std::uint8_t stripHeadingBackground = colour::cyan;

}  // namespace

namespace text_map {

Placement TextMap::labelOf(const CurrentMark& mark) const {
  const int i = labelRunOf(raster_, mark);
  if (i < 0 || run(i).left > side_) return {};
  return placed_[static_cast<std::size_t>(i)];
}

void TextMap::highlightCurrentMark(const OverlayState& overlay) {
  if (!overlay.markShown) return;
  std::string label = overlay.label;
  while (!label.empty() && label.back() == ' ') label.pop_back();
  if (label.empty()) {  // a mark the map gives no label: its dot, kept inside the frame
    grid_.at(dotColumn(overlay.markX), dotRow(overlay.markY)) = TermCell{bullet, highlightText, 1};
    return;
  }
  if (!overlay.markOffMap) {
    const CurrentMark mark{overlay.markX,     overlay.markY,    label,
                           overlay.labelLeft, overlay.labelTop, false};
    if (const Placement at = labelOf(mark); at.row >= 0) {
      const std::uint8_t color = run(labelRunOf(raster_, mark)).color;
      for (int k = 0; k < at.length; ++k) {
        TermCell& cell = grid_.at(at.start + k, at.row);
        cell = TermCell{cell.ch, highlightText, color};
      }
      return;
    }
  } else {
    label += ", off map";  // the map never shows it: the highlight names it
  }
  // A label the map could not show, or drew nowhere (a mark at the edge, or off the map): it is
  // shown where it would start, inside the frame.
  const int length = std::min(static_cast<int>(label.size()), layout_.mapColumns - 2);
  if (length <= 0) return;
  int start = std::clamp(map_.column(overlay.labelLeft), 1, layout_.mapColumns - 1 - length);
  int row = std::clamp(map_.row(overlay.labelTop), 1, std::max(1, layout_.mapRows - 2));
  // Where it covers no other label, the nearest such place.
  if (const Placement free = freeSpanNear(start, row, length); free.row >= 0) {
    start = free.start;
    row = free.row;
  }
  for (int k = 0; k < length; ++k)
    grid_.at(start + k, row) =
        TermCell{cp437ToUnicode(static_cast<std::uint8_t>(label[static_cast<std::size_t>(k)])),
                 highlightText, 1};
}

Placement TextMap::freeSpanNear(int start, int row, int length) const {
  const int lastStart = layout_.mapColumns - 1 - length;
  for (int rowStep = 0; rowStep < layout_.mapRows; ++rowStep)
    for (const int r : {row - rowStep, row + rowStep}) {
      if (r < 1 || r > layout_.mapRows - 2 || (rowStep == 0 && r != row)) continue;
      for (int step = 0; step <= lastStart; ++step)
        for (const int c : {start - step, start + step})
          if (c >= 1 && c <= lastStart && spanFree(c, length, r)) return {c, r, length};
    }
  return {};
}

int TextMap::entryRow() const {
  int row = map_.row(raster_.height * 2 / 5);
  while (row < layout_.mapRows - 1 &&
         std::find(panelRows_.begin(), panelRows_.end(), row) != panelRows_.end())
    ++row;
  return row;
}

TermCursor TextMap::drawEntry(const OverlayState& overlay) {
  if (!overlay.entryOpen) return {};
  // Below the panel's upper lines, in the first row no line of the panel takes.
  const int row = entryRow();
  if (row >= grid_.height) return {};
  constexpr int field = 5;
  std::string text = "ID: " + overlay.entryText;
  const int cursorColumn = layout_.panelLeft + static_cast<int>(text.size());
  while (text.size() < 4 + field) text += '_';
  text = " " + text + " ";
  for (std::size_t k = 0; k < text.size(); ++k) {
    const int column = layout_.panelLeft - 1 + static_cast<int>(k);
    if (column >= 0 && column < grid_.width)
      grid_.at(column, row) =
          TermCell{cp437ToUnicode(static_cast<std::uint8_t>(text[k])), entryText, entryBackground};
  }
  return {cursorColumn < grid_.width, std::min(cursorColumn, grid_.width - 1), row};
}

}  // namespace text_map

TermCursor drawOverlayLine(const OverlayState& overlay, int row, CellGrid& grid, bool withStrip) {
  if (row < 0 || row >= grid.height) return {};
  int column = 0;
  const auto put = [&](std::u32string_view text, std::uint8_t fg, std::uint8_t bg) {
    for (const char32_t ch : text) {
      if (column >= grid.width) return;
      grid.at(column++, row) = TermCell{ch, fg, bg};
    }
  };
  std::string label = overlay.label;
  while (!label.empty() && label.back() == ' ') label.pop_back();
  if (overlay.markShown && !label.empty()) {
    put(U"Current mark: ", terminalDefaultColor, terminalDefaultColor);
    put(overlayText(label), highlightText, 1);
    if (overlay.markOffMap) put(U", off map", terminalDefaultColor, terminalDefaultColor);
    put(U"  ", terminalDefaultColor, terminalDefaultColor);
  }
  TermCursor cursor;
  if (overlay.entryOpen) {
    put(U"ID: ", entryText, entryBackground);
    const int cursorColumn = column + static_cast<int>(overlay.entryText.size());
    std::string field = overlay.entryText;
    while (field.size() < 5) field += '_';
    put(overlayText(field), entryText, entryBackground);
    put(U"  ", terminalDefaultColor, terminalDefaultColor);
    cursor = {cursorColumn < grid.width, std::min(cursorColumn, grid.width - 1), row};
  }
  if (withStrip && overlay.hintShown) {
    put(overlayText(overlay.hint), terminalDefaultColor, terminalDefaultColor);
    put(U"  ", terminalDefaultColor, terminalDefaultColor);
  }
  if (withStrip && overlay.stripShown)
    put(routeStripLine(overlay.strip), terminalDefaultColor, terminalDefaultColor);
  return cursor;
}

TermCursor drawOverlayBeside(const OverlayState& overlay, int left, bool markAndEntry,
                             CellGrid& grid) {
  const int width = grid.width - left;
  if (left < 0 || width <= 0) return {};
  int row = 0;
  TermCursor cursor;
  const auto put = [&](std::u32string_view text, std::uint8_t fg, std::uint8_t bg) {
    if (row >= grid.height) return;
    for (std::size_t k = 0; k < text.size() && static_cast<int>(k) < width; ++k)
      grid.at(left + static_cast<int>(k), row) = TermCell{text[k], fg, bg};
    ++row;
  };
  std::string label = overlay.label;
  while (!label.empty() && label.back() == ' ') label.pop_back();
  if (markAndEntry && overlay.markShown && !label.empty()) {
    put(overlayText(label + (overlay.markOffMap ? ", off map" : "")), highlightText, 1);
  }
  if (markAndEntry && overlay.entryOpen && row < grid.height) {
    std::string field = overlay.entryText;
    while (field.size() < 5) field += '_';
    const int cursorColumn = left + 4 + static_cast<int>(overlay.entryText.size());
    cursor = {cursorColumn < grid.width, std::min(cursorColumn, grid.width - 1), row};
    put(overlayText("ID: " + field), entryText, entryBackground);
  }
  if (overlay.hintShown)
    for (const std::u32string& line : wrapText(overlayText(overlay.hint), width))
      put(line, terminalDefaultColor, terminalDefaultColor);
  if (overlay.stripShown)
    for (const StripLine& line : routeStripLines(overlay.strip, width, grid.height - row))
      put(line.text, line.heading ? highlightText : terminalDefaultColor,
          line.heading ? stripHeadingBackground : terminalDefaultColor);
  return cursor;
}

}  // namespace wayplan
