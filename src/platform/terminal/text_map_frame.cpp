// The frame of the map square and its scale bar.
#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "text_map_steps.h"

namespace wayplan::text_map {

namespace {

constexpr char32_t cornerTopLeft = U'\u250C', cornerTopRight = U'\u2510';
constexpr char32_t cornerBottomLeft = U'\u2514', cornerBottomRight = U'\u2518';
constexpr char32_t teeRight = U'\u251C', teeLeft = U'\u2524';

// The scale bar: a horizontal line with end ticks, in the rows just above the map's bottom.
constexpr int scaleBarSearchRows = 30, scaleBarMinimum = 30, scaleBarTick = 2;

// The last pixel of the run of one colour that starts at (x, y), short of the map's right side;
// a line of the cross-hair across the run does not end it.
int runEnd(const Raster& raster, int side, int x, int y, const LinePixels& lines) {
  const std::uint8_t color = raster.at(x, y);
  int end = x;
  while (end + 1 < side && (raster.at(end + 1, y) == color || lines.column(end + 1))) ++end;
  return end;
}

// (The bar's length is written in a cleared box that may take the tops of the ticks; a tick
// under a line of the cross-hair is taken as there.)
bool tickBelow(const Raster& raster, int side, int x, int y, std::uint8_t color,
               const LinePixels& lines) {
  if (lines.column(x)) return true;
  return y + scaleBarTick <= side && raster.at(x, y + 1) == color &&
         raster.at(x, y + scaleBarTick) == color;
}

bool isScaleBar(const Raster& raster, int side, int background, const ScaleBar& bar,
                const LinePixels& lines) {
  const int length = bar.right - bar.left + 1;
  return bar.color != background && length >= scaleBarMinimum && length <= side / 2 &&
         tickBelow(raster, side, bar.left, bar.y, bar.color, lines) &&
         tickBelow(raster, side, bar.right, bar.y, bar.color, lines);
}

// The lowest scale bar in the rows just above the map's bottom, the leftmost in its row.
std::optional<ScaleBar> findScaleBar(const Raster& raster, int side, int background,
                                     const LinePixels& lines) {
  for (int y = side - 1; y >= std::max(scaleBarTick, side - scaleBarSearchRows); --y)
    for (int x = 1; x < side;) {
      if (lines.column(x)) {
        ++x;
        continue;
      }
      // A bar may start under a line of the cross-hair.
      const int left = x > 1 && lines.column(x - 1) ? x - 1 : x;
      const ScaleBar bar{y, left, runEnd(raster, side, x, y, lines), raster.at(x, y)};
      if (isScaleBar(raster, side, background, bar, lines)) return bar;
      x = bar.right + 1;
    }
  return std::nullopt;
}

// Of the texts `shown`, the last drawn that stands just above the bar, over it; -1 when none.
int scaleBarLabel(const std::vector<TextRun>& runs, const std::vector<int>& shown,
                  const ScaleBar& bar) {
  int label = -1;
  for (const int i : shown) {
    const TextRun& r = runs[static_cast<std::size_t>(i)];
    const int middle = (r.left + r.right) / 2;
    if (r.bottom < bar.y && r.bottom >= bar.y - 3 * scaleBarSearchRows / 2 && middle >= bar.left &&
        middle <= bar.right)
      label = i;
  }
  return label;
}

}  // namespace

void TextMap::drawFrame() {
  const std::uint8_t color = raster_.at(0, 0);
  if (color == mapBackground_) return;
  int ink = 0;
  for (int k = 0; k <= side_; ++k)
    ink += (raster_.at(k, 0) == color) + (raster_.at(k, side_) == color) +
           (raster_.at(0, k) == color) + (raster_.at(side_, k) == color);
  if (ink * 100 < 4 * (side_ + 1) * fullLinePercent) return;
  const int right = layout_.mapColumns - 1, bottom = layout_.mapRows - 1;
  for (int column = 1; column < right; ++column) {
    putLine(column, 0, horizontalLine, color);
    putLine(column, bottom, horizontalLine, color);
  }
  for (int row = 1; row < bottom; ++row) {
    putLine(0, row, verticalLine, color);
    putLine(right, row, verticalLine, color);
  }
  putLine(0, 0, cornerTopLeft, color);
  putLine(right, 0, cornerTopRight, color);
  putLine(0, bottom, cornerBottomLeft, color);
  putLine(right, bottom, cornerBottomRight, color);
}

void TextMap::drawScaleBar() {
  const std::optional<ScaleBar> bar = findScaleBar(raster_, side_, mapBackground_, lines_);
  if (!bar) return;
  // The bar's length stands just above it: both go into one row above the frame.
  const int label = scaleBarLabel(raster_.textRuns, mapRuns_, *bar);
  const std::string_view text = label >= 0 ? trimmedText(run(label)) : std::string_view{};
  const int row = std::clamp(map_.row(bar->y), 1, std::max(1, layout_.mapRows - 2));
  const auto [first, last] = scaleBarColumns(*bar, static_cast<int>(text.size()));
  drawScaleBarLine(first, last, row, bar->color);
  if (label >= 0) writeScaleBarLabel(label, text, first, last, row);
}

std::pair<int, int> TextMap::scaleBarColumns(const ScaleBar& bar, int textLength) const {
  int first = map_.column(bar.left), last = map_.column(bar.right);
  const int needed = textLength + 2;
  if (last - first + 1 < needed) {
    first = std::max(1, (first + last + 1 - needed) / 2);
    last = first + needed - 1;
  }
  return {first, std::min(last, layout_.mapColumns - 2)};
}

void TextMap::drawScaleBarLine(int first, int last, int row, std::uint8_t color) {
  for (int c = first; c <= last; ++c) {
    putLine(c, row, c == first ? teeRight : c == last ? teeLeft : horizontalLine, color);
    if (inMap(c, row)) owners_.at(c, row) = barOwner_;
  }
}

void TextMap::writeScaleBarLabel(int label, std::string_view text, int first, int last, int row) {
  const int length = static_cast<int>(text.size());
  const int start = first + (last - first + 1 - length) / 2;
  if (start <= first || start + length > last) return;
  writeText(map_, run(label), text, start, row, label, owners_, grid_);
  placed_[static_cast<std::size_t>(label)] = {start, row, length};
}

}  // namespace wayplan::text_map
