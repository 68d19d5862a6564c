// The terminal's character cells: what a frame is made of, for the encoder that writes it and
// the character sets it is written in.
#pragma once

#include <cstdint>
#include <vector>

namespace wayplan {

// The terminal's own default colour (SGR 39 / 49), for cells outside the model's screen.
inline constexpr std::uint8_t terminalDefaultColor = 255;

// One character cell as the terminal shows it: a Unicode character and colours 0-15 of the
// console palette (or terminalDefaultColor).
struct TermCell {
  char32_t ch = U' ';
  std::uint8_t fg = terminalDefaultColor;
  std::uint8_t bg = terminalDefaultColor;
  friend bool operator==(const TermCell&, const TermCell&) = default;
};

// A whole terminal frame, 0-based, row by row.
struct CellGrid {
  int width = 0;
  int height = 0;
  std::vector<TermCell> cells;

  CellGrid() = default;
  CellGrid(int w, int h) : width(w), height(h), cells(static_cast<std::size_t>(w) * h) {}
  TermCell& at(int x, int y) { return cells[static_cast<std::size_t>(y) * width + x]; }
  const TermCell& at(int x, int y) const { return cells[static_cast<std::size_t>(y) * width + x]; }
};

struct TermCursor {
  bool visible = false;
  int x = 0, y = 0;  // 0-based cell
};

// What the terminal is sent for characters beyond ASCII: UTF-8, or for a terminal whose locale
// is not UTF-8 its line-drawing set (DEC special graphics, shifted in and out) or plain ASCII.
enum class TermCharset { utf8, lineDrawing, ascii };

}  // namespace wayplan
