#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/colours.h"
#include "platform/terminal/mark_cells.h"
#include "platform/terminal/text_map_layout.h"
#include "platform/terminal/text_overlay.h"

// The steps of drawTextMap, one member of TextMap each, on the state they share; each file
// text_map*.cpp holds the steps of one part of the map.
namespace wayplan::text_map {

inline constexpr char32_t horizontalLine = U'\u2500', verticalLine = U'\u2502';
inline constexpr char32_t bullet = U'\u2022';

// A line across the whole map covers almost all of its pixels.
inline constexpr int fullLinePercent = 90;

struct Placement {
  int start = 0, row = -1, length = 0;
};

struct ScaleBar {
  int y = 0, left = 0, right = 0;
  std::uint8_t color = 0;
};

// The pixel columns and rows the lines of the cross-hair take.
struct LinePixels {
  std::vector<int> xs, ys;
  bool column(int px) const { return std::find(xs.begin(), xs.end(), px) != xs.end(); }
  bool operator()(int px, int py) const {
    return column(px) || std::find(ys.begin(), ys.end(), py) != ys.end();
  }
};

class TextMap {
 public:
  TextMap(const Raster& raster, const TextMapLayout& layout, CellGrid& grid);

  // Finds the lines of the cross-hair, which the steps after it look through.
  void findCrossHair();
  void clearOutsideTheMap();
  void clearStrokesOfLabels();
  void drawFrame();
  void drawDots();
  void drawScaleBar();
  void placeLabels();
  void drawCrossHair();
  void highlightPicked(const OverlayState& overlay);
  void highlightCurrentMark(const OverlayState& overlay);
  void setPanelLines();
  TermCursor drawEntry(const OverlayState& overlay);
  void drawRouteStrip(const OverlayState& overlay);
  void drawPromptHint(const OverlayState& overlay);
  // Where each mark of the overlay stands, as drawn.
  std::vector<MarkCells> markCells(const OverlayState& overlay) const;

 private:
  const TextRun& run(int i) const { return raster_.textRuns[static_cast<std::size_t>(i)]; }
  bool inMap(int column, int row) const {
    return column >= 0 && row >= 0 && column < layout_.mapColumns && row < layout_.mapRows &&
           column < grid_.width && row < grid_.height;
  }
  bool insideFrame(int column, int row) const {
    return column >= 1 && row >= 1 && column <= layout_.mapColumns - 2 &&
           row <= layout_.mapRows - 2 && inMap(column, row);
  }
  // The cell of a navaid's dot at pixel (x, y), kept inside the frame.
  int dotColumn(int x) const { return std::clamp(map_.column(x), 1, layout_.mapColumns - 2); }
  int dotRow(int y) const { return std::clamp(map_.row(y), 1, layout_.mapRows - 2); }
  void putLine(int column, int row, char32_t symbol, std::uint8_t color) {
    if (!inMap(column, row)) return;
    grid_.at(column, row) = TermCell{symbol, color, map_.background(column, row, color)};
  }
  bool spanFree(int start, int length, int row) const;
  // Whether the cell, with the pixels around it that a shrunk picture may show in it, holds
  // nothing but the background besides the pixels `excluded` tells.
  template <typename Excluded>
  bool onlyBackgroundBut(int column, int row, const Excluded& excluded) const;
  void blank(int column, int row);
  // Most columns and rows are told from a full line by a few of their pixels.
  template <typename PixelAt>
  bool sampledFull(PixelAt pixelAt, std::uint8_t color) const {
    constexpr int samples = 16;
    int ink = 0;
    for (int k = 0; k < samples; ++k) ink += pixelAt(k * side_ / (samples - 1)) == color;
    return ink * 100 >= samples * (fullLinePercent - 5);
  }
  bool fullColumn(int x, std::uint8_t& color) const;
  bool fullRow(int y, std::uint8_t& color) const;
  void drawDot(int x, int y, std::uint8_t color);
  // The first and last column of the bar in cells, wide enough for its length's text.
  std::pair<int, int> scaleBarColumns(const ScaleBar& bar, int textLength) const;
  void drawScaleBarLine(int first, int last, int row, std::uint8_t color);
  void writeScaleBarLabel(int label, std::string_view text, int first, int last, int row);
  void clearBesideVerticals(const LinePixels& lines);
  void clearBesideHorizontals(const LinePixels& lines);
  // A shrunk picture may show a line in the cells beside its own too.
  void clearBesideLine(int column, int row, const LinePixels& lines);
  void drawCrossHairLines();
  void crossCell(int column, int row, char32_t symbol, std::uint8_t color);
  int panelCharWidth() const;
  // Writes `lines` from `row` down in the panel's columns, in the rows its lines leave free, as
  // far as the map's rows go.
  void writeInFreeRows(const std::vector<std::u32string>& lines, int row, TermCell look,
                       TermCell firstLook);
  // The row of the ID entry: below the panel's upper lines, the first row none of them takes.
  int entryRow() const;
  // The free span of `length` cells nearest to (start, row) inside the frame; none (row -1).
  Placement freeSpanNear(int start, int row, int length) const;
  // The placed label of a mark, or none (row -1).
  Placement labelOf(const CurrentMark& mark) const;

  const Raster& raster_;
  const TextMapLayout& layout_;
  const CellMap map_;
  CellGrid& grid_;
  CellOwners owners_;
  const int side_;
  int mapBackground_ = colour::lightGrey, panelBackground_ = colour::lightGrey;
  std::vector<int> mapRuns_, panelRuns_;               // shown texts, in the order drawn
  std::vector<Placement> placed_;                      // where each text went
  std::vector<int> panelRows_;                         // rows the panel's lines took
  std::vector<std::pair<int, int>> panelLineBottoms_;  // each line's pixel bottom and row
  const int barOwner_;
  LinePixels lines_;                                                   // cross-hair pixels
  std::vector<std::pair<int, std::uint8_t>> verticals_, horizontals_;  // cross-hair cells
};

template <typename Excluded>
bool TextMap::onlyBackgroundBut(int column, int row, const Excluded& excluded) const {
  int x0, y0, x1, y1;
  map_.pixels(column, row, x0, y0, x1, y1);
  for (int y = std::max(y0 - 1, 0); y < std::min(y1 + 1, raster_.height); ++y)
    for (int x = std::max(x0 - 1, 0); x < std::min(x1 + 1, raster_.width); ++x)
      if (!excluded(x, y) && raster_.at(x, y) != mapBackground_) return false;
  return true;
}

}  // namespace wayplan::text_map
