// Both lines of the cross-hair, drawn over the map's cells.
#include <algorithm>

#include "text_map_steps.h"

namespace wayplan::text_map {

namespace {

constexpr char32_t crossing = U'\u253C';
// A label under a line of the cross-hair: dark on the line's colour.
constexpr std::uint8_t underLineText = colour::black;

}  // namespace

bool TextMap::fullColumn(int x, std::uint8_t& color) const {
  color = raster_.at(x, side_ / 2);
  if (color == mapBackground_) return false;
  if (!sampledFull([&](int k) { return raster_.at(x, k); }, color)) return false;
  int ink = 0;
  for (int y = 0; y <= side_; ++y) ink += raster_.at(x, y) == color;
  return ink * 100 >= (side_ + 1) * fullLinePercent;
}

bool TextMap::fullRow(int y, std::uint8_t& color) const {
  color = raster_.at(side_ / 2, y);
  if (color == mapBackground_) return false;
  if (!sampledFull([&](int k) { return raster_.at(k, y); }, color)) return false;
  int ink = 0;
  for (int x = 0; x <= side_; ++x) ink += raster_.at(x, y) == color;
  return ink * 100 >= (side_ + 1) * fullLinePercent;
}

void TextMap::crossCell(int column, int row, char32_t symbol, std::uint8_t color) {
  if (!inMap(column, row)) return;
  TermCell& cell = grid_.at(column, row);
  const int owner = owners_.at(column, row);
  if (owner >= 0 && owner != barOwner_)
    cell =
        TermCell{cell.ch, underLineText, color};  // the text stays whole and readable on the line
  else
    putLine(column, row, owner == barOwner_ && symbol == verticalLine ? crossing : symbol, color);
}

void TextMap::drawCrossHair() {
  clearBesideVerticals(lines_);
  clearBesideHorizontals(lines_);
  drawCrossHairLines();
}

void TextMap::findCrossHair() {
  // The lines of the cross-hair run across the whole map; the frame's own sides are left out.
  std::uint8_t color = 0;
  for (int x = 1; x < side_; ++x)
    if (fullColumn(x, color)) {
      verticals_.emplace_back(map_.column(x), color);
      lines_.xs.push_back(x);
    }
  for (int y = 1; y < side_; ++y)
    if (fullRow(y, color)) {
      horizontals_.emplace_back(map_.row(y), color);
      lines_.ys.push_back(y);
    }
}

void TextMap::clearBesideVerticals(const LinePixels& lines) {
  for (const int x : lines.xs)
    for (const int beside : {map_.column(x - 1), map_.column(x + 1)})
      if (beside != map_.column(x))
        for (int row = 0; row < layout_.mapRows; ++row) clearBesideLine(beside, row, lines);
}

void TextMap::clearBesideHorizontals(const LinePixels& lines) {
  for (const int y : lines.ys)
    for (const int beside : {map_.row(y - 1), map_.row(y + 1)})
      if (beside != map_.row(y))
        for (int column = 0; column < layout_.mapColumns; ++column)
          clearBesideLine(column, beside, lines);
}

void TextMap::clearBesideLine(int column, int row, const LinePixels& lines) {
  if (inMap(column, row) && owners_.at(column, row) == -1 && onlyBackgroundBut(column, row, lines))
    blank(column, row);
}

void TextMap::drawCrossHairLines() {
  for (const auto& [column, lineColor] : verticals_)
    for (int row = 0; row < layout_.mapRows; ++row) crossCell(column, row, verticalLine, lineColor);
  for (const auto& [row, lineColor] : horizontals_)
    for (int column = 0; column < layout_.mapColumns; ++column) {
      const bool crosses = std::any_of(verticals_.begin(), verticals_.end(),
                                       [&](const auto& v) { return v.first == column; });
      crossCell(column, row, crosses ? crossing : horizontalLine, lineColor);
    }
}

}  // namespace wayplan::text_map
