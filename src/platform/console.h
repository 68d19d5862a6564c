#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wayplan {

// Scan codes that special keys deliver on the read after their 0.
namespace scan {
inline constexpr std::uint8_t up = 72, down = 80, left = 75, right = 77;
inline constexpr std::uint8_t pageUp = 73, pageDown = 81, home = 71, end = 79;
inline constexpr std::uint8_t ctrlLeft = 115, ctrlRight = 116;
inline constexpr std::uint8_t f1 = 59;  // F1..F10 are 59..68
}  // namespace scan

inline constexpr char keyEnter = 13;
inline constexpr char keyBackspace = 8;
inline constexpr char keyBell = 7;

// The 80 x 25 text console in code page 437. Positions are (column, row) inside the current
// text window, counted from 1. Every operation may end the program with exit code 255 when
// Ctrl-Break was pressed (noticed at the next key read or console output).
class Console {
 public:
  static constexpr int columns = 80;
  static constexpr int rows = 25;

  virtual ~Console() = default;

  // Makes the screen rectangle (x1, y1)-(x2, y2) the text window; the cursor goes to its first
  // cell. An invalid rectangle is ignored.
  virtual void setWindow(int x1, int y1, int x2, int y2) = 0;
  // Fills the window with blanks in the current background colour; cursor to (1, 1).
  virtual void clearWindow() = 0;
  // Moves the cursor; a position outside the window is ignored and the cursor stays.
  virtual void gotoXY(int column, int row) = 0;
  virtual int whereX() const = 0;
  virtual int whereY() const = 0;
  // Text colour 0-15 and background 0-7 of the palette (platform/colours.h), taken modulo 16
  // and 8; they stay in force until changed.
  virtual void setTextColor(int color) = 0;
  virtual void setTextBackground(int color) = 0;
  // Writes bytes at the cursor in the current colours: wraps at the window's right edge and
  // scrolls the window at its bottom. 7 sounds the bell, 8 moves one cell left, 13 goes to the
  // first column, 10 goes one row down (scrolling at the bottom).
  virtual void write(std::string_view text) = 0;
  // Writes every byte as a character cell, control bytes included (shown as their glyphs): for
  // text that came from files.
  virtual void writeVerbatim(std::string_view text) = 0;
  // Ends the line: cursor to the start of the next row, scrolling at the bottom.
  virtual void writeLine() = 0;
  // One key without echo: a character key gives its character (0-255), a special key gives 0
  // and, on the next read, its scan code.
  virtual int readKey() = 0;
  // Whether readKey would return at once (a key typed, or the scan code of a special key still
  // to be read); never waits.
  virtual bool keyPressed() { return false; }
  // A line with echo and Backspace editing, ended by Enter; returns at most its first
  // `capacity` characters and drops the rest. The cursor then stands at the start of the next
  // row.
  virtual std::string readLine(std::size_t capacity) = 0;
  // A plain wait.
  virtual void delay(int milliseconds) = 0;

  void write(char c) { write(std::string_view(&c, 1)); }
  void writeLine(std::string_view text) {
    write(text);
    writeLine();
  }
};

}  // namespace wayplan
