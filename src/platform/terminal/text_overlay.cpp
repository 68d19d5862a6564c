#include "platform/terminal/text_overlay.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/model/cp437.h"

namespace wayplan {

namespace {

int floorDiv(long long a, long long b) {
  return static_cast<int>(a >= 0 ? a / b : -((-a + b - 1) / b));
}

struct CellMap {
  const Raster& raster;
  const SurfaceLayout& layout;

  int column(int x) const {
    return layout.left +
           floorDiv(static_cast<long long>(x) * layout.unitsWide / raster.width, layout.cellWidth);
  }
  int row(int y) const {
    return layout.top + floorDiv(static_cast<long long>(y) * layout.unitsHigh / raster.height,
                                 layout.cellHeight);
  }
  // The surface pixels a cell shows: [x0, x1) x [y0, y1).
  void pixels(int column, int row, int& x0, int& y0, int& x1, int& y1) const {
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
  // The colour around a text in a cell: the most common one other than the text's.
  std::uint8_t background(int column, int row, std::uint8_t textColor) const {
    int x0, y0, x1, y1;
    pixels(column, row, x0, y0, x1, y1);
    std::array<int, 16> counts{};
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) ++counts[raster.at(x, y) & 15];
    counts[textColor & 15] = 0;
    const auto most = std::max_element(counts.begin(), counts.end());
    std::uint8_t color = *most > 0 ? static_cast<std::uint8_t>(most - counts.begin()) : 0;
    if (color == textColor) color = textColor == 0 ? 7 : 0;
    return color;
  }
};

}  // namespace

bool textRunShown(const Raster& raster, const TextRun& run) {
  int ink = 0;
  for (int y = std::max(run.top, 0); y <= std::min(run.bottom, raster.height - 1); ++y)
    for (int x = std::max(run.left, 0); x <= std::min(run.right, raster.width - 1); ++x)
      ink += raster.at(x, y) == run.color;
  return ink > 0 && ink * 2 >= run.inkPixels;
}

void overlayTextRuns(const Raster& raster, const SurfaceLayout& layout, CellGrid& grid) {
  if (layout.unitsWide <= 0 || layout.unitsHigh <= 0) return;
  const CellMap map{raster, layout};
  const int firstColumn = std::max(layout.left, 0);
  // Texts may run on into the free columns right of the surface: help texts are wider in cells
  // than in pixels on small terminals.
  const int endColumn = grid.width;
  const int endRow = std::min(layout.top + layout.rows, grid.height);
  std::vector<int> owner(grid.cells.size(), -1);
  const auto ownerAt = [&](int column, int row) -> int& {
    return owner[static_cast<std::size_t>(row) * grid.width + column];
  };

  const std::vector<TextRun>& runs = raster.textRuns;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const TextRun& run = runs[i];
    std::string_view text = run.text;
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.empty() || !textRunShown(raster, run)) continue;
    const int length = std::min(static_cast<int>(text.size()), endColumn - firstColumn);
    if (length <= 0) continue;

    const int leftCell = map.column(run.left);
    const int rightCell = map.column(run.right);
    int start = leftCell + floorDiv(rightCell - leftCell + 1 - length, 2);
    int row = map.row((run.top + run.bottom) / 2);
    for (int attempt = 0; attempt < 4; ++attempt) {
      start = std::clamp(start, firstColumn, endColumn - length);
      if (row < 0 || row >= endRow) break;
      int taken = -1, lastTaken = -1;
      for (int c = start; c < start + length; ++c)
        if (const int j = ownerAt(c, row); j >= 0) {
          if (taken < 0) taken = j;
          if (j == taken) lastTaken = c;
        }
      if (taken < 0) break;
      const TextRun& other = runs[static_cast<std::size_t>(taken)];
      // Glyph boxes of neighbouring texts may share a pixel column or row.
      if (other.left < run.left && other.right < run.right)
        start = lastTaken + 1;
      else if (other.top < run.top && other.bottom < run.bottom)
        ++row;
      else
        break;  // drawn over the earlier text: the later one wins
    }
    if (row < 0 || row >= endRow) continue;
    start = std::clamp(start, firstColumn, endColumn - length);

    // The strokes around the characters would only blur them.
    for (int r = map.row(run.top); r <= map.row(run.bottom); ++r)
      for (int c = leftCell; c <= rightCell; ++c) {
        if (r < 0 || r >= endRow || c < firstColumn || c >= endColumn || ownerAt(c, r) >= 0)
          continue;
        int x0, y0, x1, y1;
        map.pixels(c, r, x0, y0, x1, y1);
        bool ink = false;
        for (int y = std::max(y0, run.top); y < std::min(y1, run.bottom + 1) && !ink; ++y)
          for (int x = std::max(x0, run.left); x < std::min(x1, run.right + 1) && !ink; ++x)
            ink = raster.at(x, y) == run.color;
        if (!ink) continue;
        const std::uint8_t bg = map.background(c, r, run.color);
        grid.at(c, r) = TermCell{U' ', bg, bg};
      }
    for (int k = 0; k < length; ++k) {
      const int c = start + k;
      grid.at(c, row) = TermCell{cp437ToUnicode(static_cast<std::uint8_t>(text[k])), run.color,
                                 map.background(c, row, run.color)};
      ownerAt(c, row) = static_cast<int>(i);
    }
  }
}

}  // namespace wayplan
