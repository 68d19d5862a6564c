#include "platform/terminal/mark_cells.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "platform/model/cp437.h"
#include "platform/terminal/text_overlay.h"

namespace wayplan {

namespace {

// How far the surface may have moved a label from where the mark says it starts (rounding of
// the centred text).
constexpr int labelSlack = 2;

// Cell distance of (column, row) to the cells [first, last] of `row0`: in cells (the larger of
// the two steps) and squared, for ties.
struct Distance {
  int cells = std::numeric_limits<int>::max();
  int squared = std::numeric_limits<int>::max();
  bool operator<(const Distance& o) const {
    return cells != o.cells ? cells < o.cells : squared < o.squared;
  }
};

Distance distanceTo(int column, int row, int first, int last, int row0) {
  const int dx = column < first ? first - column : column > last ? column - last : 0;
  const int dy = std::abs(row - row0);
  return {std::max(dx, dy), dx * dx + dy * dy};
}

}  // namespace

int labelRunOf(const Raster& raster, const CurrentMark& mark) {
  std::string_view label = mark.label;
  while (!label.empty() && label.back() == ' ') label.remove_suffix(1);
  if (label.empty() || mark.offMap) return -1;
  for (std::size_t i = raster.textRuns.size(); i-- > 0;) {
    const TextRun& run = raster.textRuns[i];
    if (trimmedText(run) == label && std::abs(run.left - mark.labelLeft) <= labelSlack &&
        std::abs(run.top - mark.labelTop) <= labelSlack && textRunShown(raster, run))
      return static_cast<int>(i);
  }
  return -1;
}

std::vector<MarkCells> pictureMarkCells(const Raster& raster, const std::vector<CurrentMark>& marks,
                                        const SurfaceLayout& layout) {
  const CellMap map{raster, layout};
  std::vector<MarkCells> cells(marks.size());
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const CurrentMark& mark = marks[i];
    if (mark.offMap) continue;
    cells[i].dotColumn = map.column(mark.x);
    cells[i].dotRow = map.row(mark.y);
    if (const int r = labelRunOf(raster, mark); r >= 0) {
      const TextRun& run = raster.textRuns[static_cast<std::size_t>(r)];
      cells[i].labelStart = map.column(run.left);
      cells[i].labelLength = map.column(run.right) - cells[i].labelStart + 1;
      cells[i].labelRow = map.row((run.top + run.bottom) / 2);
    }
  }
  return cells;
}

int markAtCell(const std::vector<MarkCells>& cells, int column, int row) {
  int best = -1;
  Distance bestDistance;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const MarkCells& c = cells[i];
    Distance d;
    if (c.dotRow >= 0) d = std::min(d, distanceTo(column, row, c.dotColumn, c.dotColumn, c.dotRow));
    if (c.labelRow >= 0 && c.labelLength > 0)
      d = std::min(
          d, distanceTo(column, row, c.labelStart, c.labelStart + c.labelLength - 1, c.labelRow));
    if (d.cells <= 1 && (best < 0 || d < bestDistance)) {
      best = static_cast<int>(i);
      bestDistance = d;
    }
  }
  return best;
}

Raster ringPicked(const Raster& raster, const std::vector<CurrentMark>& picked, int mapSide) {
  Raster ringed = raster;
  const int last = std::min({mapSide, raster.width - 1, raster.height - 1});
  // Two pixels wide round the middle of the two-by-two dot.
  constexpr int outer = pickRingRadius * 2 + 1, inner = outer - 4;
  for (const CurrentMark& mark : picked) {
    if (mark.offMap) continue;
    for (int dy = -pickRingRadius - 1; dy <= pickRingRadius + 1; ++dy)
      for (int dx = -pickRingRadius - 1; dx <= pickRingRadius + 1; ++dx) {
        // Distances doubled, from the dot's middle at (x + 0.5, y + 0.5).
        const int ex = 2 * dx - 1, ey = 2 * dy - 1;
        const int squared = ex * ex + ey * ey;
        if (squared > outer * outer || squared < inner * inner) continue;
        const int x = mark.x + dx, y = mark.y + dy;
        if (x < 0 || y < 0 || x > last || y > last) continue;
        ringed.pixels[static_cast<std::size_t>(y) * ringed.width + x] = pickRingColor;
      }
  }
  return ringed;
}

std::u32string overlayText(const std::string& text) {
  std::u32string decoded;
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t ch = decodeUtf8(text, pos);
    if (ch == U'\uFFFD') {
      decoded.clear();
      for (const char byte : text) decoded += cp437ToUnicode(static_cast<std::uint8_t>(byte));
      return decoded;
    }
    decoded += ch;
  }
  return decoded;
}

}  // namespace wayplan
