#include "platform/terminal/text_overlay.h"

#include <algorithm>
#include <array>

#include "platform/colours.h"
#include "platform/model/cp437.h"

namespace wayplan {

namespace {

int floorDiv(long long a, long long b) {
  return static_cast<int>(a >= 0 ? a / b : -((-a + b - 1) / b));
}

struct Placement {
  int start = 0, row = 0;
};

// The first text that owns a cell of the span, and the last cell of the span it owns; owner -1
// when the span is free.
struct Taken {
  int owner = -1, lastColumn = -1;
};

Taken firstTaken(const CellOwners& owners, const Placement& at, int length) {
  Taken taken;
  for (int c = at.start; c < at.start + length; ++c) {
    const int j = owners.at(c, at.row);
    if (j < 0) continue;
    if (taken.owner < 0) taken.owner = j;
    if (j == taken.owner) taken.lastColumn = c;
  }
  return taken;
}

// Moves `at` past an earlier text that lies to the run's left or above it; false when the run
// was drawn over it instead: the later one wins.
bool movePast(const TextRun& run, const TextRun& earlier, const Taken& taken, Placement& at) {
  // Glyph boxes of neighbouring texts may share a pixel column or row.
  if (earlier.left < run.left && earlier.right < run.right) {
    at.start = taken.lastColumn + 1;
    return true;
  }
  if (earlier.top < run.top && earlier.bottom < run.bottom) {
    ++at.row;
    return true;
  }
  return false;
}

// Where a text of `length` cells centred on its run lands, moved past earlier texts that lie
// to its left or above it; row -1 when it falls outside the rows.
Placement placeBesideEarlier(const CellMap& map, const std::vector<TextRun>& runs,
                             const TextRun& run, int length, const CellOwners& owners,
                             int firstColumn, int endColumn, int endRow) {
  const int leftCell = map.column(run.left);
  const int rightCell = map.column(run.right);
  Placement at{leftCell + floorDiv(rightCell - leftCell + 1 - length, 2),
               map.row((run.top + run.bottom) / 2)};
  const auto inRows = [endRow](const Placement& p) { return p.row >= 0 && p.row < endRow; };
  for (int attempt = 0; attempt < 4; ++attempt) {
    at.start = std::clamp(at.start, firstColumn, endColumn - length);
    if (!inRows(at)) break;
    const Taken taken = firstTaken(owners, at, length);
    if (taken.owner < 0 || !movePast(run, runs[static_cast<std::size_t>(taken.owner)], taken, at))
      break;
  }
  if (!inRows(at)) return {0, -1};
  at.start = std::clamp(at.start, firstColumn, endColumn - length);
  return at;
}

}  // namespace

int CellMap::column(int x) const {
  return layout.left +
         floorDiv(static_cast<long long>(x) * layout.unitsWide / raster.width, layout.cellWidth);
}

int CellMap::row(int y) const {
  return layout.top +
         floorDiv(static_cast<long long>(y) * layout.unitsHigh / raster.height, layout.cellHeight);
}

void CellMap::pixels(int column, int row, int& x0, int& y0, int& x1, int& y1) const {
  const long long ux = static_cast<long long>(column - layout.left) * layout.cellWidth;
  const long long uy = static_cast<long long>(row - layout.top) * layout.cellHeight;
  x0 = static_cast<int>(
      std::clamp<long long>(ux * raster.width / layout.unitsWide, 0, raster.width));
  x1 = static_cast<int>(std::clamp<long long>(
      (ux + layout.cellWidth) * raster.width / layout.unitsWide, 0, raster.width));
  y0 = static_cast<int>(
      std::clamp<long long>(uy * raster.height / layout.unitsHigh, 0, raster.height));
  y1 = static_cast<int>(std::clamp<long long>(
      (uy + layout.cellHeight) * raster.height / layout.unitsHigh, 0, raster.height));
}

std::uint8_t CellMap::background(int column, int row, std::uint8_t textColor) const {
  int x0, y0, x1, y1;
  pixels(column, row, x0, y0, x1, y1);
  std::array<int, 16> counts{};
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) ++counts[raster.at(x, y) & 15];
  counts[textColor & 15] = 0;
  const auto most = std::max_element(counts.begin(), counts.end());
  std::uint8_t color = *most > 0 ? static_cast<std::uint8_t>(most - counts.begin()) : 0;
  if (color == textColor) color = textColor == colour::black ? colour::lightGrey : colour::black;
  return color;
}

bool CellMap::holdsInk(int column, int row, const TextRun& run) const {
  int x0, y0, x1, y1;
  pixels(column, row, x0, y0, x1, y1);
  // Pictures made by shrinking show a pixel more on either side of a cell.
  for (int y = std::max(y0 - 1, run.top); y < std::min(y1 + 1, run.bottom + 1); ++y)
    for (int x = std::max(x0 - 1, run.left); x < std::min(x1 + 1, run.right + 1); ++x)
      if (raster.at(x, y) == run.color) return true;
  return false;
}

bool textRunShown(const Raster& raster, const TextRun& run) {
  int ink = 0;
  for (int y = std::max(run.top, 0); y <= std::min(run.bottom, raster.height - 1); ++y)
    for (int x = std::max(run.left, 0); x <= std::min(run.right, raster.width - 1); ++x)
      ink += raster.at(x, y) == run.color;
  return ink > 0 && ink * 2 >= run.inkPixels;
}

std::string_view trimmedText(const TextRun& run) {
  std::string_view text = run.text;
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

void clearStrokes(const CellMap& map, const TextRun& run, const CellOwners& owners, int firstColumn,
                  int endColumn, int endRow, CellGrid& grid) {
  for (int r = std::max(map.row(run.top) - 1, 0);
       r <= std::min(map.row(run.bottom) + 1, endRow - 1); ++r)
    for (int c = std::max(map.column(run.left) - 1, firstColumn);
         c <= std::min(map.column(run.right) + 1, endColumn - 1); ++c) {
      if (owners.at(c, r) >= 0 || !map.holdsInk(c, r, run)) continue;
      const std::uint8_t bg = map.background(c, r, run.color);
      grid.at(c, r) = TermCell{U' ', bg, bg};
    }
}

void writeText(const CellMap& map, const TextRun& run, std::string_view text, int start, int row,
               int index, CellOwners& owners, CellGrid& grid) {
  for (int k = 0; k < static_cast<int>(text.size()); ++k) {
    const int c = start + k;
    grid.at(c, row) = TermCell{cp437ToUnicode(static_cast<std::uint8_t>(text[k])), run.color,
                               map.background(c, row, run.color)};
    owners.at(c, row) = index;
  }
}

void overlayTextRuns(const Raster& raster, const SurfaceLayout& layout, CellGrid& grid) {
  if (layout.unitsWide <= 0 || layout.unitsHigh <= 0) return;
  const CellMap map{raster, layout};
  const int firstColumn = std::max(layout.left, 0);
  // Texts may run on into the free columns right of the surface: help texts are wider in cells
  // than in pixels on small terminals.
  const int endColumn = grid.width;
  const int endRow = std::min(layout.top + layout.rows, grid.height);
  CellOwners owners(grid);
  const std::vector<TextRun>& runs = raster.textRuns;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const TextRun& run = runs[i];
    const std::string_view text = trimmedText(run);
    if (text.empty() || !textRunShown(raster, run)) continue;
    const int length = std::min(static_cast<int>(text.size()), endColumn - firstColumn);
    if (length <= 0) continue;
    const Placement at =
        placeBesideEarlier(map, runs, run, length, owners, firstColumn, endColumn, endRow);
    if (at.row < 0) continue;
    clearStrokes(map, run, owners, firstColumn, endColumn, endRow, grid);
    writeText(map, run, text.substr(0, static_cast<std::size_t>(length)), at.start, at.row,
              static_cast<int>(i), owners, grid);
  }
}

}  // namespace wayplan
