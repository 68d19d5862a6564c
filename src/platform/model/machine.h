#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/colours.h"
#include "platform/overlay.h"

namespace wayplan {

// One cell of the text screen: a code page 437 character, text colour 0-15, background 0-7.
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t fg = colour::lightGrey;
  std::uint8_t bg = colour::black;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The 80 x 25 text screen: cells, window and cursor in screen coordinates counted from 1.
struct TextScreen {
  static constexpr int columns = 80;
  static constexpr int rows = 25;
  std::array<Cell, std::size_t{columns} * rows> cells{};
  int windowLeft = 1, windowTop = 1, windowRight = columns, windowBottom = rows;
  int cursorX = 1, cursorY = 1;
  std::uint8_t textColor = colour::lightGrey, textBackground = colour::black;
  std::uint64_t version = 0;  // grows with every change, so a back end knows what to redraw
  std::uint64_t bells = 0;

  Cell& at(int x, int y) { return cells[(y - 1) * columns + (x - 1)]; }
  const Cell& at(int x, int y) const { return cells[(y - 1) * columns + (x - 1)]; }
};

// A text the surface wrote, so that a presentation too coarse for the strokes can show it as
// characters: its box in screen pixels (inclusive, clipped), its colour and its bytes.
// `inkPixels` is how many pixels of the box had that colour right after drawing: when far fewer
// have it now, the text has been drawn over or wiped.
struct TextRun {
  int left = 0, top = 0, right = 0, bottom = 0;
  std::uint8_t color = colour::white;
  std::string text;
  int inkPixels = 0;
};

// The raster surface: one palette index per pixel, row by row.
struct Raster {
  static constexpr std::size_t maxTextRuns = 4096;  // the oldest go first

  int width = 640;
  int height = 480;
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(std::size_t{640} * 480, 0);
  std::vector<TextRun> textRuns;
  std::uint64_t version = 0;

  void resize(int w, int h) {
    width = w;
    height = h;
    pixels.assign(static_cast<std::size_t>(w) * h, 0);
    textRuns.clear();
    ++version;
  }
  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The mouse as its driver keeps it.
struct MouseState {
  bool installed = false;   // answered the reset
  int x = 0, y = 0;         // pixels of the graphics mode
  int buttons = 0;          // bit 0 left, bit 1 right
  int visibility = -1;      // the pointer is drawn only at 0
  std::uint64_t calls = 0;  // driver calls made, function 0 included
  std::uint64_t version = 0;
};

// What the presentation shows over the map (see platform/overlay.h); never part of the surface.
struct OverlayState {
  bool markShown = false;
  int markX = 0, markY = 0;
  std::string label;
  int labelLeft = 0, labelTop = 0;
  bool markOffMap = false;
  bool entryOpen = false;
  std::string entryText;
  std::vector<CurrentMark> marks;
  std::vector<CurrentMark> picked;
  bool stripShown = false;
  RouteStrip strip;
  // A line the presentation shows over the bottom row of whatever is on screen, such as why
  // the run waits; "" for none.
  std::string notice;
  bool hintShown = false;
  std::string hint;
  std::uint64_t version = 0;
};

// The standard 16-colour palette as 0xRRGGBB.
inline constexpr std::array<std::uint32_t, 16> paletteRgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The whole machine the program sees: the single truth that back ends only present.
struct Machine {
  TextScreen text;
  Raster raster;
  MouseState mouse;
  OverlayState overlay;
  bool graphics = false;  // the surface is shown instead of the text screen
};

// The text screen as a presentation shows it: the overlay's notice, when there is one, black
// on light grey over the bottom row (a presentation hides the cursor meanwhile). The machine's
// cells are not changed.
inline TextScreen withNotice(const TextScreen& screen, const std::string& notice) {
  TextScreen shown = screen;
  const std::string line = (" " + notice).substr(0, TextScreen::columns);
  for (int x = 1; x <= TextScreen::columns; ++x) {
    const auto i = static_cast<std::size_t>(x - 1);
    shown.at(x, TextScreen::rows) = {static_cast<std::uint8_t>(i < line.size() ? line[i] : ' '),
                                     colour::black, colour::lightGrey};
  }
  return shown;
}

}  // namespace wayplan
