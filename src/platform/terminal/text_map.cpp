#include "platform/terminal/text_map.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/colours.h"
#include "platform/model/cp437.h"
#include "platform/terminal/text_overlay.h"

namespace wayplan {

namespace {

constexpr char32_t horizontalLine = U'\u2500', verticalLine = U'\u2502', crossing = U'\u253C';
constexpr char32_t cornerTopLeft = U'\u250C', cornerTopRight = U'\u2510';
constexpr char32_t cornerBottomLeft = U'\u2514', cornerBottomRight = U'\u2518';
constexpr char32_t teeRight = U'\u251C', teeLeft = U'\u2524';
constexpr char32_t bullet = U'\u2022';

// The look of what the overlay marks: the label's colour becomes the background.
constexpr std::uint8_t highlightText = colour::white;
constexpr std::uint8_t entryText = colour::white, entryBackground = colour::blue;
// A label under a line of the cross-hair: dark on the line's colour.
constexpr std::uint8_t underLineText = colour::black;

// A line across the whole map covers almost all of its pixels.
constexpr int fullLinePercent = 90;
// The scale bar: a horizontal line with end ticks, in the rows just above the map's bottom.
constexpr int scaleBarSearchRows = 30, scaleBarMinimum = 30, scaleBarTick = 2;

struct Placement {
  int start = 0, row = -1, length = 0;
};

int mostCommon(const Raster& raster, int x0, int y0, int x1, int y1) {
  std::array<int, 16> counts{};
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) ++counts[raster.at(x, y) & 15];
  return static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
}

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

struct ScaleBar {
  int y = 0, left = 0, right = 0;
  std::uint8_t color = 0;
};

// The last pixel of the run of one colour that starts at (x, y), short of the map's right side.
int runEnd(const Raster& raster, int side, int x, int y) {
  const std::uint8_t color = raster.at(x, y);
  int end = x;
  while (end + 1 < side && raster.at(end + 1, y) == color) ++end;
  return end;
}

// (The bar's length is written in a cleared box that may take the tops of the ticks.)
bool tickBelow(const Raster& raster, int side, int x, int y, std::uint8_t color) {
  return y + scaleBarTick <= side && raster.at(x, y + 1) == color &&
         raster.at(x, y + scaleBarTick) == color;
}

bool isScaleBar(const Raster& raster, int side, int background, const ScaleBar& bar) {
  const int length = bar.right - bar.left + 1;
  return bar.color != background && length >= scaleBarMinimum && length <= side / 2 &&
         tickBelow(raster, side, bar.left, bar.y, bar.color) &&
         tickBelow(raster, side, bar.right, bar.y, bar.color);
}

// The lowest scale bar in the rows just above the map's bottom, the leftmost in its row.
std::optional<ScaleBar> findScaleBar(const Raster& raster, int side, int background) {
  for (int y = side - 1; y >= std::max(scaleBarTick, side - scaleBarSearchRows); --y)
    for (int x = 1; x < side;) {
      const ScaleBar bar{y, x, runEnd(raster, side, x, y), raster.at(x, y)};
      if (isScaleBar(raster, side, background, bar)) return bar;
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

// The pixel columns and rows the lines of the cross-hair take.
struct LinePixels {
  std::vector<int> xs, ys;
  bool operator()(int px, int py) const {
    return std::find(xs.begin(), xs.end(), px) != xs.end() ||
           std::find(ys.begin(), ys.end(), py) != ys.end();
  }
};

class TextMap {
 public:
  TextMap(const Raster& raster, const TextMapLayout& layout, CellGrid& grid)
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

  void clearOutsideTheMap();
  void clearStrokesOfLabels();
  void drawFrame();
  void drawDots();
  void drawScaleBar();
  void placeLabels();
  void drawCrossHair();
  void highlightCurrentMark(const OverlayState& overlay);
  void setPanelLines();
  TermCursor drawEntry(const OverlayState& overlay);

 private:
  const TextRun& run(int i) const { return raster_.textRuns[static_cast<std::size_t>(i)]; }
  bool inMap(int column, int row) const {
    return column >= 0 && row >= 0 && column < layout_.mapColumns && row < layout_.mapRows &&
           column < grid_.width && row < grid_.height;
  }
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
  LinePixels findCrossHair();
  void clearBesideVerticals(const LinePixels& lines);
  void clearBesideHorizontals(const LinePixels& lines);
  // A shrunk picture may show a line in the cells beside its own too.
  void clearBesideLine(int column, int row, const LinePixels& lines);
  void drawCrossHairLines();
  void crossCell(int column, int row, char32_t symbol, std::uint8_t color);
  int panelCharWidth() const;

  const Raster& raster_;
  const TextMapLayout& layout_;
  const CellMap map_;
  CellGrid& grid_;
  CellOwners owners_;
  const int side_;
  int mapBackground_ = colour::lightGrey, panelBackground_ = colour::lightGrey;
  std::vector<int> mapRuns_, panelRuns_;  // shown texts, in the order drawn
  std::vector<Placement> placed_;         // where each text went
  std::vector<int> panelRows_;            // rows the panel's lines took
  const int barOwner_;
  std::vector<std::pair<int, std::uint8_t>> verticals_, horizontals_;  // cross-hair cells
};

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
  putLine(column, row, bullet, color);
  // The dot's other pixels may lie in the next cells, which then hold nothing else.
  const auto inDot = [x, y](int px, int py) {
    return px >= x && px <= x + 1 && py >= y && py <= y + 1;
  };
  for (const auto& [nextColumn, nextRow] :
       {std::pair{map_.column(x + 1), row}, std::pair{column, map_.row(y + 1)},
        std::pair{map_.column(x + 1), map_.row(y + 1)}})
    if ((nextColumn != column || nextRow != row) && inMap(nextColumn, nextRow) &&
        onlyBackgroundBut(nextColumn, nextRow, inDot))
      blank(nextColumn, nextRow);
}

template <typename Excluded>
bool TextMap::onlyBackgroundBut(int column, int row, const Excluded& excluded) const {
  int x0, y0, x1, y1;
  map_.pixels(column, row, x0, y0, x1, y1);
  for (int y = std::max(y0 - 1, 0); y < std::min(y1 + 1, raster_.height); ++y)
    for (int x = std::max(x0 - 1, 0); x < std::min(x1 + 1, raster_.width); ++x)
      if (!excluded(x, y) && raster_.at(x, y) != mapBackground_) return false;
  return true;
}

void TextMap::blank(int column, int row) {
  grid_.at(column, row) = TermCell{U' ', static_cast<std::uint8_t>(mapBackground_),
                                   static_cast<std::uint8_t>(mapBackground_)};
}

void TextMap::drawScaleBar() {
  const std::optional<ScaleBar> bar = findScaleBar(raster_, side_, mapBackground_);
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
    const int row = std::clamp(map_.row((r.top + r.bottom) / 2), 0, layout_.mapRows - 1);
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
  if (owner >= 0 && owner != barOwner_ && cell.ch != U' ')
    cell = TermCell{cell.ch, underLineText, color};  // the text stays readable on the line
  else
    putLine(column, row, symbol, color);
}

void TextMap::drawCrossHair() {
  const LinePixels lines = findCrossHair();
  clearBesideVerticals(lines);
  clearBesideHorizontals(lines);
  drawCrossHairLines();
}

LinePixels TextMap::findCrossHair() {
  // The lines of the cross-hair run across the whole map; the frame's own sides are left out.
  LinePixels lines;
  std::uint8_t color = 0;
  for (int x = 1; x < side_; ++x)
    if (fullColumn(x, color)) {
      verticals_.emplace_back(map_.column(x), color);
      lines.xs.push_back(x);
    }
  for (int y = 1; y < side_; ++y)
    if (fullRow(y, color)) {
      horizontals_.emplace_back(map_.row(y), color);
      lines.ys.push_back(y);
    }
  return lines;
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
    for (std::size_t k = 0; k < line.cells.size(); ++k) {
      const int column = layout_.panelLeft + static_cast<int>(k);
      if (column < grid_.width) grid_.at(column, line.row) = line.cells[k];
    }
  }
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

}  // namespace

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

TermCursor drawTextMap(const Raster& raster, const OverlayState& overlay,
                       const TextMapLayout& layout, CellGrid& grid) {
  if (raster.width <= layout.mapSide || raster.height <= layout.mapSide || layout.mapColumns < 3 ||
      layout.mapRows < 3)
    return {};
  TextMap map(raster, layout, grid);
  map.clearOutsideTheMap();
  map.clearStrokesOfLabels();
  map.drawFrame();
  map.drawDots();
  map.drawScaleBar();
  map.placeLabels();
  map.drawCrossHair();
  map.highlightCurrentMark(overlay);
  map.setPanelLines();
  return map.drawEntry(overlay);
}

}  // namespace wayplan
