#include "platform/terminal/frames.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/model/cp437.h"

namespace wayplan {

namespace {

constexpr char32_t upperHalfBlock = U'\u2580';

std::vector<std::string> wrapWords(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find(' ', pos);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(pos, end - pos);
    pos = end + 1;
    while (static_cast<int>(word.size()) > width) {
      if (!line.empty()) lines.push_back(std::move(line));
      line.clear();
      lines.push_back(word.substr(0, static_cast<std::size_t>(width)));
      word.erase(0, static_cast<std::size_t>(width));
    }
    if (line.empty())
      line = word;
    else if (static_cast<int>(line.size() + 1 + word.size()) <= width)
      line += " " + word;
    else {
      lines.push_back(std::move(line));
      line = word;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

SurfaceLayout fitSurface(int surfaceWidth, int surfaceHeight, int terminalColumns, int terminalRows,
                         int cellWidth, int cellHeight) {
  SurfaceLayout layout;
  layout.surfaceWidth = surfaceWidth;
  layout.surfaceHeight = surfaceHeight;
  layout.cellWidth = cellWidth;
  layout.cellHeight = cellHeight;
  const long long availableWide = static_cast<long long>(std::max(terminalColumns, 1)) * cellWidth;
  const long long availableHigh = static_cast<long long>(std::max(terminalRows, 1)) * cellHeight;
  if (availableWide * surfaceHeight <= availableHigh * surfaceWidth) {
    layout.unitsWide = static_cast<int>(availableWide);
    layout.unitsHigh = static_cast<int>(availableWide * surfaceHeight / surfaceWidth);
  } else {
    layout.unitsHigh = static_cast<int>(availableHigh);
    layout.unitsWide = static_cast<int>(availableHigh * surfaceWidth / surfaceHeight);
  }
  layout.unitsWide = std::max(layout.unitsWide, 1);
  layout.unitsHigh = std::max(layout.unitsHigh, 1);
  layout.columns = (layout.unitsWide + cellWidth - 1) / cellWidth;
  layout.rows = (layout.unitsHigh + cellHeight - 1) / cellHeight;
  return layout;
}

void SurfaceLayout::cellToPixel(int column, int row, int& x, int& y) const {
  const long long ux = (static_cast<long long>(column) - left) * cellWidth + cellWidth / 2;
  const long long uy = (static_cast<long long>(row) - top) * cellHeight + cellHeight / 2;
  x = static_cast<int>(std::clamp<long long>(ux * surfaceWidth / unitsWide, 0, surfaceWidth - 1));
  y = static_cast<int>(std::clamp<long long>(uy * surfaceHeight / unitsHigh, 0, surfaceHeight - 1));
}

CellGrid textFrame(const TextScreen& screen, int columns, int rows) {
  CellGrid grid(std::max(columns, TextScreen::columns), std::max(rows, TextScreen::rows));
  for (int y = 1; y <= TextScreen::rows; ++y)
    for (int x = 1; x <= TextScreen::columns; ++x) {
      const Cell& cell = screen.at(x, y);
      grid.at(x - 1, y - 1) =
          TermCell{cp437ToUnicode(cell.ch), static_cast<std::uint8_t>(cell.fg & 15),
                   static_cast<std::uint8_t>(cell.bg & 7)};
    }
  return grid;
}

TermCursor textCursor(const TextScreen& screen) {
  return {true, screen.cursorX - 1, screen.cursorY - 1};
}

CellGrid tooSmallFrame(int columns, int rows) {
  CellGrid grid(std::max(columns, 1), std::max(rows, 1));
  const std::string need = std::to_string(minimumColumns) + " x " + std::to_string(minimumRows);
  // The fullest text that fits.
  const std::string texts[] = {
      "WayPlan needs a terminal of at least " + need + " characters. This one has " +
          std::to_string(columns) + " x " + std::to_string(rows) + ": please make it larger.",
      "WayPlan needs a terminal of at least " + need + ".",
      "Terminal too small: " + need,
      "Need " + need,
      std::to_string(minimumColumns) + "x" + std::to_string(minimumRows),
  };
  std::vector<std::string> lines;
  for (const std::string& text : texts) {
    lines = wrapWords(text, grid.width);
    std::size_t longestWord = 0;
    for (std::size_t pos = 0; pos <= text.size();) {
      const std::size_t end = std::min(text.find(' ', pos), text.size());
      longestWord = std::max(longestWord, end - pos);
      pos = end + 1;
    }
    if (static_cast<int>(lines.size()) <= grid.height &&
        static_cast<int>(longestWord) <= grid.width)
      break;
  }
  const int top = std::max(0, (grid.height - static_cast<int>(lines.size())) / 2);
  for (std::size_t i = 0; i < lines.size() && top + static_cast<int>(i) < grid.height; ++i) {
    const int left = std::max(0, (grid.width - static_cast<int>(lines[i].size())) / 2);
    for (std::size_t k = 0; k < lines[i].size() && left + static_cast<int>(k) < grid.width; ++k)
      grid.at(left + static_cast<int>(k), top + static_cast<int>(i)).ch =
          static_cast<unsigned char>(lines[i][k]);
  }
  return grid;
}

namespace {

// How often each colour occurs in a box of the surface.
struct ColorCounts {
  std::array<int, 16> counts{};

  int majority(const Raster& raster, int x0, int y0, int x1, int y1) {
    counts.fill(0);
    for (int y = y0; y < y1; ++y) {
      const std::uint8_t* row = raster.pixels.data() + static_cast<std::size_t>(y) * raster.width;
      for (int x = x0; x < x1; ++x) ++counts[row[x] & 15];
    }
    int most = 0;
    for (int c = 1; c < 16; ++c)
      if (counts[c] > counts[most]) most = c;
    return most;
  }
};

bool uniformBox(const Raster& raster, int x0, int y0, int x1, int y1) {
  const std::uint8_t first = raster.at(x0, y0);
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* row = raster.pixels.data() + static_cast<std::size_t>(y) * raster.width;
    if (!std::all_of(row + x0, row + x1, [first](std::uint8_t p) { return p == first; }))
      return false;
  }
  return true;
}

// The colour of a box of the surface: a colour other than `background` that covers about as
// many pixels as a line across the box would, else the most common one.
std::uint8_t boxColor(const Raster& raster, int x0, int y0, int x1, int y1, int background,
                      ColorCounts& counter) {
  if (uniformBox(raster, x0, y0, x1, y1)) return raster.at(x0, y0);  // most boxes
  const int majority = counter.majority(raster, x0, y0, x1, y1);
  const int lineCover = std::max(1, std::min(x1 - x0, y1 - y0) * 2 / 3);
  int standout = -1;
  for (int c = 0; c < 16; ++c)
    if (c != background && counter.counts[c] >= lineCover &&
        (standout < 0 || counter.counts[c] > counter.counts[standout]))
      standout = c;
  return static_cast<std::uint8_t>(standout >= 0 ? standout : majority);
}

}  // namespace

Raster shrinkKeepingLines(const Raster& raster, int width, int height, int blockWidth,
                          int blockHeight) {
  Raster small;
  small.resize(std::max(width, 1), std::max(height, 1));
  const auto sourceX = [&](int ux) {
    return std::min(raster.width, ux * raster.width / small.width);
  };
  const auto sourceY = [&](int uy) {
    return std::min(raster.height, uy * raster.height / small.height);
  };
  ColorCounts counter;
  for (int by = 0; by < small.height; by += blockHeight)
    for (int bx = 0; bx < small.width; bx += blockWidth) {
      const int bx1 = std::min(bx + blockWidth, small.width);
      const int by1 = std::min(by + blockHeight, small.height);
      // What is around: the colour a line stands out from.
      const int background = counter.majority(raster, sourceX(bx), sourceY(by),
                                              std::max(sourceX(bx1), sourceX(bx) + 1),
                                              std::max(sourceY(by1), sourceY(by) + 1));
      for (int uy = by; uy < by1; ++uy)
        for (int ux = bx; ux < bx1; ++ux) {
          const int x0 = sourceX(ux), y0 = sourceY(uy);
          const int x1 = std::min(raster.width, std::max(x0 + 1, sourceX(ux + 1)));
          const int y1 = std::min(raster.height, std::max(y0 + 1, sourceY(uy + 1)));
          small.pixels[static_cast<std::size_t>(uy) * small.width + ux] =
              boxColor(raster, x0, y0, x1, y1, background, counter);
        }
    }
  return small;
}

SurfaceLayout halfBlockLayout(const Raster& raster, int columns, int rows) {
  return fitSurface(raster.width, raster.height, columns, rows, 1, 2);
}

void halfBlocks(const Raster& raster, const SurfaceLayout& layout, CellGrid& grid) {
  const Raster small = shrinkKeepingLines(raster, layout.unitsWide, layout.unitsHigh, 1, 2);
  for (int row = 0; row < layout.rows && layout.top + row < grid.height; ++row)
    for (int column = 0; column < layout.columns && layout.left + column < grid.width; ++column) {
      const std::uint8_t upper = small.at(column, row * 2);
      const std::uint8_t lower = row * 2 + 1 < layout.unitsHigh ? small.at(column, row * 2 + 1) : 0;
      TermCell& cell = grid.at(layout.left + column, layout.top + row);
      if (upper == lower)
        cell = TermCell{U' ', upper, lower};
      else
        cell = TermCell{upperHalfBlock, upper, lower};
    }
}

CellGrid halfBlockFrame(const Raster& raster, int columns, int rows) {
  CellGrid grid(columns, rows);
  halfBlocks(raster, halfBlockLayout(raster, columns, rows), grid);
  return grid;
}

}  // namespace wayplan
