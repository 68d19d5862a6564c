// The navaids' dots, and the labels placed apart.
#include <algorithm>
#include <vector>

#include "text_map_steps.h"

namespace wayplan::text_map {

namespace {

// The colour of a pixel of the map square; -1 outside it.
int mapPixel(const Raster& raster, int side, int x, int y) {
  return x < 0 || y < 0 || x > side || y > side ? -1 : static_cast<int>(raster.at(x, y));
}

// A dot is a square of two by two pixels of one colour, alone: lines are one pixel wide.
bool dotAt(const Raster& raster, int side, int x, int y) {
  const int color = mapPixel(raster, side, x, y);
  const auto same = [&](int px, int py) { return mapPixel(raster, side, px, py) == color; };
  return same(x + 1, y) && same(x, y + 1) && same(x + 1, y + 1) && !same(x - 1, y) &&
         !same(x, y - 1) && !same(x + 2, y) && !same(x, y + 2);
}

// Which pixels of the map square the texts `shown` cover, row by row.
std::vector<bool> pixelsUnderTexts(const std::vector<TextRun>& runs, const std::vector<int>& shown,
                                   int side) {
  const auto width = static_cast<std::size_t>(side) + 1;
  std::vector<bool> covered(width * width, false);
  for (const int i : shown) {
    const TextRun& r = runs[static_cast<std::size_t>(i)];
    for (int y = std::max(r.top, 0); y <= std::min(r.bottom, side); ++y)
      for (int x = std::max(r.left, 0); x <= std::min(r.right, side); ++x)
        covered[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)] = true;
  }
  return covered;
}

}  // namespace

void TextMap::drawDots() {
  const std::vector<bool> inText = pixelsUnderTexts(raster_.textRuns, mapRuns_, side_);
  const auto width = static_cast<std::size_t>(side_) + 1;
  for (int y = 0; y < side_; ++y)
    for (int x = 0; x < side_; ++x) {
      const std::uint8_t color = raster_.at(x, y);
      if (color != mapBackground_ &&
          !inText[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)] &&
          dotAt(raster_, side_, x, y))
        drawDot(x, y, color);
    }
}

void TextMap::drawDot(int x, int y, std::uint8_t color) {
  const int column = map_.column(x), row = map_.row(y);
  // A dot in the frame's cells (a mark a few pixels inside the map's edge) goes just inside it.
  putLine(dotColumn(x), dotRow(y), bullet, color);
  // The dot's other pixels may lie in the next cells, which then hold nothing else.
  const auto inDot = [x, y](int px, int py) {
    return px >= x && px <= x + 1 && py >= y && py <= y + 1;
  };
  for (const auto& [nextColumn, nextRow] :
       {std::pair{map_.column(x + 1), row}, std::pair{column, map_.row(y + 1)},
        std::pair{map_.column(x + 1), map_.row(y + 1)}})
    if ((nextColumn != column || nextRow != row) && insideFrame(nextColumn, nextRow) &&
        (nextColumn != dotColumn(x) || nextRow != dotRow(y)) &&
        onlyBackgroundBut(nextColumn, nextRow, inDot))
      blank(nextColumn, nextRow);
}

void TextMap::blank(int column, int row) {
  grid_.at(column, row) = TermCell{U' ', static_cast<std::uint8_t>(mapBackground_),
                                   static_cast<std::uint8_t>(mapBackground_)};
}

bool TextMap::spanFree(int start, int length, int row) const {
  // A blank cell stays between two labels, so that they never read as one.
  for (int c = std::max(start - 1, 0); c <= std::min(start + length, layout_.mapColumns - 1); ++c)
    if (owners_.at(c, row) != -1) return false;
  return true;
}

void TextMap::placeLabels() {
  // The texts drawn last lie on top on the surface: they take their cells first.
  const int firstColumn = 1, endColumn = layout_.mapColumns - 1;
  for (auto it = mapRuns_.rbegin(); it != mapRuns_.rend(); ++it) {
    const int i = *it;
    if (placed_[static_cast<std::size_t>(i)].row >= 0) continue;
    const TextRun& r = run(i);
    const std::string_view text = trimmedText(r);
    const int length = static_cast<int>(text.size());
    if (length > endColumn - firstColumn) continue;
    const int leftCell = map_.column(r.left), rightCell = map_.column(r.right);
    const int ideal = std::clamp(leftCell + (rightCell - leftCell + 1 - length) / 2, firstColumn,
                                 endColumn - length);
    // Never in the frame's rows: a label there would cut the frame.
    const int row = std::clamp(map_.row((r.top + r.bottom) / 2), 1, layout_.mapRows - 2);
    for (int distance = 0; distance <= endColumn - firstColumn; ++distance) {
      int start = -1;
      for (const int candidate : {ideal + distance, ideal - distance})
        if (candidate >= firstColumn && candidate + length <= endColumn &&
            spanFree(candidate, length, row)) {
          start = candidate;
          break;
        }
      if (start < 0) continue;
      writeText(map_, r, text, start, row, i, owners_, grid_);
      placed_[static_cast<std::size_t>(i)] = {start, row, length};
      break;
    }
  }
}

}  // namespace wayplan::text_map
