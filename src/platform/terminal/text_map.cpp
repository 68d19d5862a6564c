#include "platform/terminal/text_map.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "platform/model/cp437.h"
#include "text_map_steps.h"

namespace wayplan {

namespace text_map {

namespace {

int mostCommon(const Raster& raster, int x0, int y0, int x1, int y1) {
  std::array<int, 16> counts{};
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) ++counts[raster.at(x, y) & 15];
  return static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
}

}  // namespace

TextMap::TextMap(const Raster& raster, const TextMapLayout& layout, CellGrid& grid)
    : raster_(raster),
      layout_(layout),
      map_{raster, layout.surface},
      grid_(grid),
      owners_(grid),
      side_(layout.mapSide),
      placed_(raster.textRuns.size()),
      barOwner_(static_cast<int>(raster.textRuns.size())) {
  mapBackground_ = mostCommon(raster, 0, 0, side_ + 1, side_ + 1);
  panelBackground_ = side_ + 1 < raster.width
                         ? mostCommon(raster, side_ + 1, 0, raster.width, side_ + 1)
                         : mapBackground_;
  for (std::size_t i = 0; i < raster.textRuns.size(); ++i) {
    const TextRun& run = raster.textRuns[i];
    if (trimmedText(run).empty() || !textRunShown(raster, run)) continue;
    (run.left > side_ ? panelRuns_ : mapRuns_).push_back(static_cast<int>(i));
  }
}

void TextMap::clearOutsideTheMap() {
  const TermCell panel{U' ', static_cast<std::uint8_t>(panelBackground_),
                       static_cast<std::uint8_t>(panelBackground_)};
  for (int row = 0; row < grid_.height; ++row)
    for (int column = 0; column < grid_.width; ++column)
      if (!inMap(column, row)) grid_.at(column, row) = row < layout_.mapRows ? panel : TermCell{};
}

void TextMap::clearStrokesOfLabels() {
  for (const int i : mapRuns_)
    clearStrokes(map_, run(i), owners_, 0, layout_.mapColumns, layout_.mapRows, grid_);
}

int TextMap::panelCharWidth() const {
  long long pixels = 0, characters = 0;
  for (const int i : panelRuns_) {
    pixels += run(i).right - run(i).left + 1;
    characters += static_cast<long long>(run(i).text.size());
  }
  return characters > 0 ? std::max(1, static_cast<int>((pixels + characters / 2) / characters)) : 1;
}

void TextMap::setPanelLines() {
  if (panelRuns_.empty()) return;
  // Texts on one baseline make one line; each character keeps its place in the line.
  const int charWidth = panelCharWidth();
  int panelX = raster_.width;
  for (const int i : panelRuns_) panelX = std::min(panelX, run(i).left);
  struct Line {
    std::vector<TermCell> cells;
    int row = 0;
  };
  std::map<int, Line> lines;  // by the bottom of their texts
  for (const int i : panelRuns_) {
    const TextRun& r = run(i);
    Line& line = lines[r.bottom];
    const std::string_view text = trimmedText(r);
    const int from = (r.left - panelX + charWidth / 2) / charWidth;
    if (static_cast<int>(line.cells.size()) < from + static_cast<int>(text.size()))
      line.cells.resize(static_cast<std::size_t>(from) + text.size(),
                        TermCell{U' ', static_cast<std::uint8_t>(panelBackground_),
                                 static_cast<std::uint8_t>(panelBackground_)});
    for (std::size_t k = 0; k < text.size(); ++k)
      line.cells[static_cast<std::size_t>(from) + k] =
          TermCell{cp437ToUnicode(static_cast<std::uint8_t>(text[k])), r.color,
                   static_cast<std::uint8_t>(panelBackground_)};
  }
  // Each line in the row of its place, or the next free one; pushed up from the last row.
  const int lastRow = std::max(layout_.mapRows, 1) - 1;
  int next = 0;
  for (auto& [bottom, line] : lines) {
    line.row = std::max(next, map_.row(std::max(bottom - 3, 0)));
    next = line.row + 1;
  }
  int limit = lastRow;
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    it->second.row = std::min(it->second.row, limit);
    limit = it->second.row - 1;
  }
  for (const auto& [bottom, line] : lines) {
    if (line.row < 0 || line.row >= grid_.height) continue;
    panelRows_.push_back(line.row);
    panelLineBottoms_.emplace_back(bottom, line.row);
    for (std::size_t k = 0; k < line.cells.size(); ++k) {
      const int column = layout_.panelLeft + static_cast<int>(k);
      if (column < grid_.width) grid_.at(column, line.row) = line.cells[k];
    }
  }
}

}  // namespace text_map

TextMapLayout textMapLayout(int surfaceWidth, int surfaceHeight, int columns, int rows) {
  TextMapLayout layout;
  layout.mapSide = std::max(std::min(surfaceWidth, surfaceHeight) - 1, 0);
  const int side = layout.mapSide + 1;
  const bool panel = surfaceWidth > side;
  // Units of half a row: a column is one unit wide, a row two units high.
  const int units =
      std::max(1, std::min(2 * rows, panel ? columns - panelMinimumWidth - 2 : columns));
  SurfaceLayout& whole = layout.surface;
  whole.surfaceWidth = surfaceWidth;
  whole.surfaceHeight = surfaceHeight;
  whole.cellWidth = 1;
  whole.cellHeight = 2;
  whole.unitsWide =
      std::max(1, static_cast<int>(static_cast<long long>(surfaceWidth) * units / side));
  whole.unitsHigh =
      std::max(1, static_cast<int>(static_cast<long long>(surfaceHeight) * units / side));
  whole.columns = whole.unitsWide;
  whole.rows = (whole.unitsHigh + 1) / 2;
  layout.mapColumns =
      static_cast<int>(static_cast<long long>(layout.mapSide) * whole.unitsWide / surfaceWidth) + 1;
  layout.mapRows = static_cast<int>(static_cast<long long>(layout.mapSide) * whole.unitsHigh /
                                    surfaceHeight / 2) +
                   1;
  layout.panelLeft = layout.mapColumns + 1;
  return layout;
}

TermCursor drawTextMap(const Raster& raster, const OverlayState& overlay,
                       const TextMapLayout& layout, CellGrid& grid, std::vector<MarkCells>* marks) {
  if (marks) marks->clear();
  if (raster.width <= layout.mapSide || raster.height <= layout.mapSide || layout.mapColumns < 3 ||
      layout.mapRows < 3)
    return {};
  text_map::TextMap map(raster, layout, grid);
  map.findCrossHair();
  map.clearOutsideTheMap();
  map.clearStrokesOfLabels();
  map.drawFrame();
  map.drawDots();
  map.drawScaleBar();
  map.placeLabels();
  map.drawCrossHair();
  if (marks) *marks = map.markCells(overlay);
  map.highlightPicked(overlay);
  map.highlightCurrentMark(overlay);
  map.setPanelLines();
  const TermCursor cursor = map.drawEntry(overlay);
  map.drawRouteStrip(overlay);
  map.drawPromptHint(overlay);
  return cursor;
}

}  // namespace wayplan
