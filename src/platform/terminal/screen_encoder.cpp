#include "platform/terminal/screen_encoder.h"

#include <array>

#include "platform/colours.h"
#include "platform/model/cp437.h"
#include "platform/terminal/charset.h"

namespace wayplan {

namespace {

// Console colour order (blue before red) to ANSI order (red before blue).
constexpr std::array<int, 8> ansiOrder = {0, 4, 2, 6, 1, 5, 3, 7};

// The attributes of a monochrome cell, kept in its foreground once the rule has been applied.
constexpr std::uint8_t monoBold = 1, monoReverse = 2;

// Rewriting a few unchanged cells is shorter than a cursor move.
constexpr int maxRewrittenGap = 3;

void appendNumber(std::string& out, int n) {
  out += std::to_string(n);
}

char32_t printable(char32_t ch) {
  if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0) || ch > 0x10FFFF || (ch >= 0xD800 && ch < 0xE000))
    return U'?';
  return ch;
}

}  // namespace

MonochromeRule MonochromeRule::textScreen() {
  return {1 << colour::black | 1 << colour::blue,
          1 << colour::black | 1 << colour::lightGrey | 1 << colour::yellow};
}

MonochromeRule MonochromeRule::map() {
  return {1 << colour::black | 1 << colour::lightGrey, 1 << colour::black | 1 << colour::blue};
}

std::uint8_t MonochromeRule::attributes(const TermCell& cell) const {
  const auto plain = [](std::uint16_t set, std::uint8_t color) {
    return color == terminalDefaultColor || (color < 16 && (set >> color & 1) != 0);
  };
  // A blank shows no text: bold would change nothing but the bytes sent.
  const bool bold = cell.ch != U' ' && !plain(plainForegrounds, cell.fg);
  return static_cast<std::uint8_t>((bold ? monoBold : 0) |
                                   (plain(plainBackgrounds, cell.bg) ? 0 : monoReverse));
}

int sgrForeground(std::uint8_t color) {
  if (color == terminalDefaultColor) return 39;
  return (color < 8 ? 30 : 90) + ansiOrder[color & 7];
}

int sgrBackground(std::uint8_t color) {
  if (color == terminalDefaultColor) return 49;
  return (color < 8 ? 40 : 100) + ansiOrder[color & 7];
}

void ScreenEncoder::moveTo(int x, int y, std::string& out) {
  if (cursorKnown_ && curX_ == x && curY_ == y) return;
  out += "\x1b[";
  appendNumber(out, y + 1);
  if (x > 0) {
    out += ';';
    appendNumber(out, x + 1);
  }
  out += 'H';
  cursorKnown_ = true;
  curX_ = x;
  curY_ = y;
}

void ScreenEncoder::setPen(const TermCell& cell, std::string& out) {
  const bool fgSame = penKnown_ && penFg_ == cell.fg;
  const bool bgSame = penKnown_ && penBg_ == cell.bg;
  if (fgSame && bgSame) return;
  if (monochrome_) {
    out += "\x1b[0";
    if (cell.fg & monoBold) out += ";1";
    if (cell.fg & monoReverse) out += ";7";
    out += 'm';
    penKnown_ = true;
    penFg_ = cell.fg;
    penBg_ = cell.bg;
    return;
  }
  out += "\x1b[";
  if (!fgSame) appendNumber(out, sgrForeground(cell.fg));
  if (!fgSame && !bgSame) out += ';';
  if (!bgSame) appendNumber(out, sgrBackground(cell.bg));
  out += 'm';
  penKnown_ = true;
  penFg_ = cell.fg;
  penBg_ = cell.bg;
}

void ScreenEncoder::put(const TermCell& cell, int x, int y, std::string& out) {
  const NarrowCell narrow = narrowCell(cell, charset_);
  moveTo(x, y, out);
  setPen(narrow.cell, out);
  if (narrow.lineDrawing != lineDrawing_) {
    out += narrow.lineDrawing ? "\x1b(0" : "\x1b(B";
    lineDrawing_ = narrow.lineDrawing;
  }
  appendUtf8(out, printable(narrow.cell.ch));
  shown_.at(x, y) = cell;
  // Autowrap is off, but the column after the last one is not a place to count on.
  if (x + 1 >= shown_.width)
    cursorKnown_ = false;
  else
    ++curX_;
}

void ScreenEncoder::resetPen(std::string& out) {
  out += "\x1b[0m";
  penKnown_ = true;
  penFg_ = terminalDefaultColor;
  penBg_ = terminalDefaultColor;
}

void ScreenEncoder::encode(const CellGrid& colours, const TermCursor& cursor, std::string& out) {
  CellGrid attributes;
  if (monochrome_) {
    attributes = colours;
    for (TermCell& cell : attributes.cells)
      cell = TermCell{cell.ch, monochrome_->attributes(cell), terminalDefaultColor};
  }
  const CellGrid& frame = monochrome_ ? attributes : colours;
  if (!known_ || shown_.width != frame.width || shown_.height != frame.height)
    clearScreen(frame.width, frame.height, out);
  for (int y = 0; y < frame.height; ++y) encodeRow(frame, y, out);
  if (lineDrawing_) {
    out += "\x1b(B";
    lineDrawing_ = false;
  }
  placeCursor(frame, cursor, out);
}

void ScreenEncoder::clearScreen(int width, int height, std::string& out) {
  resetPen(out);
  out += "\x1b[H\x1b[2J";
  shown_ = CellGrid(width, height);
  cursorKnown_ = true;
  curX_ = 0;
  curY_ = 0;
  known_ = true;
}

void ScreenEncoder::encodeRow(const CellGrid& frame, int y, std::string& out) {
  for (int x = 0; x < frame.width; ++x) {
    if (frame.at(x, y) == shown_.at(x, y)) continue;
    if (gapRewritable(frame, x, y))
      for (int g = curX_; g < x; ++g) put(frame.at(g, y), g, y, out);
    put(frame.at(x, y), x, y, out);
  }
}

bool ScreenEncoder::gapRewritable(const CellGrid& frame, int x, int y) const {
  if (!cursorKnown_ || curY_ != y || x <= curX_ || x - curX_ > maxRewrittenGap || !penKnown_)
    return false;
  for (int g = curX_; g < x; ++g)
    if (frame.at(g, y).fg != penFg_ || frame.at(g, y).bg != penBg_) return false;
  return true;
}

void ScreenEncoder::placeCursor(const CellGrid& frame, const TermCursor& cursor, std::string& out) {
  const bool inside =
      cursor.x >= 0 && cursor.y >= 0 && cursor.x < frame.width && cursor.y < frame.height;
  const bool show = cursor.visible && inside;
  if (show) moveTo(cursor.x, cursor.y, out);
  if (!cursorStateKnown_ || show != cursorShown_) {
    out += show ? "\x1b[?25h" : "\x1b[?25l";
    cursorShown_ = show;
    cursorStateKnown_ = true;
  }
}

}  // namespace wayplan
