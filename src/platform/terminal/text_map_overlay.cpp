// What the overlay shows on a text map, and beside a map shown as an image: the current mark's
// label reversed and the ID entry.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/model/cp437.h"
#include "platform/terminal/text_map.h"
#include "text_map_steps.h"

namespace wayplan {

namespace {

// The look of what the overlay marks: the label's colour becomes the background.
constexpr std::uint8_t highlightText = colour::white;
constexpr std::uint8_t entryText = colour::white, entryBackground = colour::blue;

}  // namespace

namespace text_map {

void TextMap::highlightCurrentMark(const OverlayState& overlay) {
  if (!overlay.markShown) return;
  std::string_view label = overlay.label;
  while (!label.empty() && label.back() == ' ') label.remove_suffix(1);
  if (label.empty()) {  // a mark the map gives no label: its dot, kept inside the frame
    const int column = std::clamp(map_.column(overlay.markX), 1, layout_.mapColumns - 2);
    const int row = std::clamp(map_.row(overlay.markY), 1, layout_.mapRows - 2);
    grid_.at(column, row) = TermCell{bullet, highlightText, 1};
    return;
  }
  for (const int i : mapRuns_) {
    const TextRun& r = run(i);
    const Placement& at = placed_[static_cast<std::size_t>(i)];
    if (at.row < 0 || trimmedText(r) != label || std::abs(r.left - overlay.labelLeft) > 2 ||
        std::abs(r.top - overlay.labelTop) > 2)
      continue;
    for (int k = 0; k < at.length; ++k) {
      TermCell& cell = grid_.at(at.start + k, at.row);
      cell = TermCell{cell.ch, highlightText, r.color};
    }
    return;
  }
  // A label the map could not show, or drew nowhere (a mark at the edge, or off the map): it is
  // shown where it would start, inside the frame.
  const int length = std::min(static_cast<int>(label.size()), layout_.mapColumns - 2);
  if (length <= 0) return;
  const int start = std::clamp(map_.column(overlay.labelLeft), 1, layout_.mapColumns - 1 - length);
  const int row = std::clamp(map_.row(overlay.labelTop), 0, layout_.mapRows - 1);
  for (int k = 0; k < length; ++k)
    grid_.at(start + k, row) =
        TermCell{cp437ToUnicode(static_cast<std::uint8_t>(label[static_cast<std::size_t>(k)])),
                 highlightText, 1};
}

TermCursor TextMap::drawEntry(const OverlayState& overlay) {
  if (!overlay.entryOpen) return {};
  // Below the panel's upper lines, in the first row no line of the panel takes.
  int row = map_.row(raster_.height * 2 / 5);
  while (row < layout_.mapRows - 1 &&
         std::find(panelRows_.begin(), panelRows_.end(), row) != panelRows_.end())
    ++row;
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

TermCursor drawOverlayLine(const OverlayState& overlay, int row, CellGrid& grid) {
  if (row < 0 || row >= grid.height) return {};
  int column = 0;
  const auto put = [&](std::string_view text, std::uint8_t fg, std::uint8_t bg) {
    for (const char ch : text) {
      if (column >= grid.width) return;
      grid.at(column++, row) = TermCell{cp437ToUnicode(static_cast<std::uint8_t>(ch)), fg, bg};
    }
  };
  std::string_view label = overlay.label;
  while (!label.empty() && label.back() == ' ') label.remove_suffix(1);
  if (overlay.markShown && !label.empty()) {
    put("Current mark: ", terminalDefaultColor, terminalDefaultColor);
    put(label, highlightText, 1);
    put("  ", terminalDefaultColor, terminalDefaultColor);
  }
  if (!overlay.entryOpen) return {};
  put("ID: ", entryText, entryBackground);
  const int cursorColumn = column + static_cast<int>(overlay.entryText.size());
  std::string field = overlay.entryText;
  while (field.size() < 5) field += '_';
  put(field, entryText, entryBackground);
  return {cursorColumn < grid.width, std::min(cursorColumn, grid.width - 1), row};
}

}  // namespace wayplan
