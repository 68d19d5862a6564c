#include <gtest/gtest.h>

#include <random>

#include "platform/terminal/frames.h"
#include "platform/terminal/screen_encoder.h"
#include "platform/terminal_emulator.h"

namespace wayplan {
namespace {

using testing::MiniTerminal;

TEST(TerminalColors, ConsoleColorsMapToTheAnsiColorsOfTheSameName) {
  const struct {
    const char* name;
    std::uint8_t color;
    int foreground, background;
  } cases[] = {
      {"black", 0, 30, 40},       {"blue", 1, 34, 44},
      {"green", 2, 32, 42},       {"cyan", 3, 36, 46},
      {"red", 4, 31, 41},         {"magenta", 5, 35, 45},
      {"brown", 6, 33, 43},       {"light grey", 7, 37, 47},
      {"dark grey", 8, 90, 100},  {"light blue", 9, 94, 104},
      {"light red", 12, 91, 101}, {"yellow", 14, 93, 103},
      {"white", 15, 97, 107},     {"terminal's own", terminalDefaultColor, 39, 49},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sgrForeground(c.color), c.foreground) << c.name;
    EXPECT_EQ(sgrBackground(c.color), c.background) << c.name;
  }
}

CellGrid randomFrame(std::mt19937& random, int width, int height, const CellGrid* base) {
  CellGrid frame = base ? *base : CellGrid(width, height);
  const char32_t glyphs[] = {U'A', U'z', U'\u2550', U'\u2580', U' ', U'\u263A', U'\u00E9'};
  const int changes = base ? static_cast<int>(random() % 40) : width * height;
  for (int i = 0; i < changes; ++i) {
    TermCell& cell =
        frame.at(static_cast<int>(random() % width), static_cast<int>(random() % height));
    cell = TermCell{glyphs[random() % 7], static_cast<std::uint8_t>(random() % 16),
                    static_cast<std::uint8_t>(random() % 16)};
  }
  return frame;
}

TEST(ScreenEncoder, AnyRunOfFramesArrivesExactlyOnTheTerminal) {
  std::mt19937 random(7);
  for (int width : {1, 13, 80}) {
    const int height = width == 1 ? 1 : 25;
    ScreenEncoder encoder;
    MiniTerminal terminal(width, height);
    CellGrid frame = randomFrame(random, width, height, nullptr);
    for (int step = 0; step < 50; ++step) {
      std::string out;
      const TermCursor cursor{step % 3 != 0, static_cast<int>(random() % width),
                              static_cast<int>(random() % height)};
      encoder.encode(frame, cursor, out);
      ASSERT_TRUE(terminal.feed(out)) << terminal.error;
      ASSERT_EQ(terminal.screen.cells, frame.cells) << "width " << width << " step " << step;
      EXPECT_EQ(terminal.cursorVisible, cursor.visible);
      if (cursor.visible) {
        EXPECT_EQ(terminal.x, cursor.x);
        EXPECT_EQ(terminal.y, cursor.y);
      }
      frame = randomFrame(random, width, height, &frame);
    }
    EXPECT_EQ(terminal.clears, 1) << "only the first frame clears the screen";
  }
}

TEST(ScreenEncoder, WritesOnlyTheCellsThatChanged) {
  ScreenEncoder encoder;
  CellGrid frame(80, 25);
  for (TermCell& cell : frame.cells) cell = TermCell{U'x', 14, 1};
  std::string out;
  encoder.encode(frame, {}, out);
  const std::size_t whole = out.size();

  frame.at(40, 12).ch = U'y';
  out.clear();
  encoder.encode(frame, {}, out);
  EXPECT_EQ(out, "\x1b[13;41Hy");

  out.clear();
  encoder.encode(frame, {}, out);
  EXPECT_EQ(out, "") << "an unchanged frame costs nothing";
  EXPECT_GT(whole, 2000u);
}

TEST(ScreenEncoder, ControlCharactersFromDataNeverReachTheTerminal) {
  ScreenEncoder encoder;
  CellGrid frame(8, 1);
  const char32_t hostile[] = {0x1B, 0x07, 0x0D, 0x9B, 0x7F, 0x00, 0xD800, 0x110000};
  for (int x = 0; x < 8; ++x) frame.at(x, 0).ch = hostile[x];
  std::string out;
  encoder.encode(frame, {}, out);
  MiniTerminal terminal(8, 1);
  ASSERT_TRUE(terminal.feed(out)) << terminal.error;
  EXPECT_EQ(terminal.row(0), "????????");
}

TEST(ScreenEncoder, InvalidateRedrawsEverythingOnACleanScreen) {
  ScreenEncoder encoder;
  CellGrid frame(10, 2);
  frame.at(3, 1) = TermCell{U'Q', 15, 4};
  std::string out;
  encoder.encode(frame, {}, out);
  MiniTerminal terminal(10, 2);
  terminal.feed(out);
  terminal.screen.at(3, 1).ch = U'#';  // the terminal lost its contents (a stop, a resize)
  encoder.invalidate();
  out.clear();
  encoder.encode(frame, {}, out);
  ASSERT_TRUE(terminal.feed(out)) << terminal.error;
  EXPECT_EQ(terminal.screen.cells, frame.cells);
}

TEST(TextFrame, ShowsCodePage437InTheConsoleColorsAtTheTopLeft) {
  TextScreen screen;
  screen.at(1, 1) = Cell{0xC9, 0, 7};
  screen.at(2, 1) = Cell{0xCD, 14, 1};
  screen.at(80, 25) = Cell{0x01, 15, 4};
  screen.cursorX = 5;
  screen.cursorY = 7;
  const CellGrid grid = textFrame(screen, 100, 30);
  ASSERT_EQ(grid.width, 100);
  ASSERT_EQ(grid.height, 30);
  EXPECT_EQ(grid.at(0, 0), (TermCell{U'\u2554', 0, 7}));
  EXPECT_EQ(grid.at(1, 0), (TermCell{U'\u2550', 14, 1}));
  EXPECT_EQ(grid.at(79, 24), (TermCell{U'\u263A', 15, 4}));
  EXPECT_EQ(grid.at(80, 0), TermCell{}) << "beyond the 80 x 25 the terminal's own colours";
  const TermCursor cursor = textCursor(screen);
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.x, 4);
  EXPECT_EQ(cursor.y, 6);
}

TEST(TooSmallFrame, AsksForALargerTerminalAtEverySize) {
  const struct {
    int columns, rows;
    const char* expected;
  } sizes[] = {{79, 25, "This one has 79 x 25"},
               {80, 24, "at least 80 x 25"},
               {40, 10, "This one has 40 x 10"},
               {20, 3, "at least 80 x 25"},
               {12, 2, "80 x 25"},
               {5, 1, "80x25"},
               {1, 1, ""}};
  for (const auto& s : sizes) {
    const CellGrid grid = tooSmallFrame(s.columns, s.rows);
    ASSERT_EQ(grid.width, s.columns);
    ASSERT_EQ(grid.height, s.rows);
    std::string words;  // the rows read as one text
    for (int y = 0; y < grid.height; ++y)
      for (int x = 0; x < grid.width; ++x) {
        std::string ch;
        appendUtf8(ch, grid.at(x, y).ch);
        if (ch != " " || (!words.empty() && words.back() != ' ')) words += ch;
        if (x == grid.width - 1 && !words.empty() && words.back() != ' ') words += ' ';
      }
    EXPECT_NE(words.find(s.expected), std::string::npos)
        << s.columns << "x" << s.rows << ": " << words;
  }
}

TEST(SurfaceLayout, FitsTheSurfaceKeepingItsShape) {
  const struct {
    const char* name;
    int columns, rows, cellWidth, cellHeight;
    int expectColumns, expectRows;
  } cases[] = {
      {"80x25 half blocks: the height limits", 80, 25, 1, 2, 66, 25},
      {"wide terminal: the height limits", 300, 40, 1, 2, 106, 40},
      {"tall terminal: the width limits", 80, 100, 1, 2, 80, 30},
      {"pixels of 8x16 cells at 1:1", 80, 30, 8, 16, 80, 30},
  };
  for (const auto& c : cases) {
    const SurfaceLayout layout = fitSurface(640, 480, c.columns, c.rows, c.cellWidth, c.cellHeight);
    EXPECT_EQ(layout.columns, c.expectColumns) << c.name;
    EXPECT_EQ(layout.rows, c.expectRows) << c.name;
    EXPECT_LE(layout.columns, c.columns) << c.name;
    EXPECT_LE(layout.rows, c.rows) << c.name;
  }
}

TEST(SurfaceLayout, CellsMapBackToThePixelsTheyShow) {
  const SurfaceLayout layout = fitSurface(640, 480, 80, 30, 8, 16);
  int x = -1, y = -1;
  layout.cellToPixel(0, 0, x, y);
  EXPECT_EQ(x, 4);
  EXPECT_EQ(y, 8);
  layout.cellToPixel(79, 29, x, y);
  EXPECT_EQ(x, 636);
  EXPECT_EQ(y, 472);
  layout.cellToPixel(500, 500, x, y);
  EXPECT_EQ(x, 639) << "clamped to the surface";
  EXPECT_EQ(y, 479);
}

TEST(HalfBlockFrame, ThinLinesSurviveTheDownscale) {
  Raster raster;                                                    // 640 x 480, all black
  for (int x = 0; x < 640; ++x) raster.pixels[200 * 640 + x] = 14;  // a one-pixel yellow line
  for (int y = 0; y < 480; ++y) raster.pixels[y * 640 + 320] = 15;  // and a white one
  const CellGrid grid = halfBlockFrame(raster, 80, 25);
  const SurfaceLayout layout = halfBlockLayout(raster, 80, 25);
  int yellow = 0, white = 0;
  for (int row = 0; row < layout.rows; ++row)
    for (int column = 0; column < layout.columns; ++column) {
      const TermCell& cell = grid.at(column, row);
      const bool hasYellow = (cell.ch == U'\u2580' && cell.fg == 14) || cell.bg == 14;
      const bool hasWhite = (cell.ch == U'\u2580' && cell.fg == 15) || cell.bg == 15;
      yellow += hasYellow;
      white += hasWhite;
    }
  EXPECT_GE(yellow, layout.columns - 2) << "the horizontal line runs across";
  EXPECT_GE(white, layout.rows - 1) << "the vertical line runs down";
}

TEST(HalfBlockFrame, UpperAndLowerHalvesShowTheirOwnPixels) {
  Raster raster;
  raster.resize(4, 4);
  const std::uint8_t pixels[16] = {1, 1, 4, 4,  //
                                   2, 2, 4, 4,  //
                                   7, 7, 0, 0,  //
                                   7, 7, 0, 0};
  std::copy(std::begin(pixels), std::end(pixels), raster.pixels.begin());
  const CellGrid grid = halfBlockFrame(raster, 4, 2);
  EXPECT_EQ(grid.at(0, 0), (TermCell{U'\u2580', 1, 2}));
  EXPECT_EQ(grid.at(3, 0), (TermCell{U' ', 4, 4}));
  EXPECT_EQ(grid.at(0, 1), (TermCell{U' ', 7, 7}));
  EXPECT_EQ(grid.at(2, 1), (TermCell{U' ', 0, 0}));
}

}  // namespace
}  // namespace wayplan

namespace wayplan {
namespace {

// The look a cell of each kind gets without colours: what the colours tell apart stays apart.
TEST(ScreenEncoder, WithoutColoursTheLooksAreToldApartByReverseAndBold) {
  const MonochromeRule text = MonochromeRule::textScreen(), map = MonochromeRule::map();
  const struct {
    const char* name;
    MonochromeRule rule;
    TermCell cell;
    const char* pen;  // the SGR sequence the cell is written in
  } cases[] = {
      {"screen text, yellow on blue", text, {U'A', 14, 1}, "\x1b[0m"},
      {"bar, black on light grey", text, {U'P', 0, 7}, "\x1b[0;7m"},
      {"input field on cyan", text, {U'X', 14, 3}, "\x1b[0;7m"},
      {"white text", text, {U'W', 15, 1}, "\x1b[0;1m"},
      {"closing screen, light grey on black", text, {U'C', 7, 0}, "\x1b[0m"},
      {"mark, blue on the map", map, {U'V', 1, 7}, "\x1b[0m"},
      {"start or end, red", map, {U'X', 4, 7}, "\x1b[0;1m"},
      {"cross-hair, brown", map, {U'\u2502', 6, 7}, "\x1b[0;1m"},
      {"label under the cross-hair", map, {U'V', 0, 6}, "\x1b[0;7m"},
      {"current mark, white on its label's colour", map, {U'V', 15, 1}, "\x1b[0;1;7m"},
      {"blank of the map", map, {U' ', 7, 7}, "\x1b[0m"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenEncoder encoder;
    encoder.setMonochrome(c.rule);
    CellGrid frame(2, 1);
    frame.at(1, 0) = c.cell;
    std::string out;
    encoder.encode(frame, TermCursor{}, out);
    const std::size_t at = out.rfind("\x1b[0");
    ASSERT_NE(at, std::string::npos) << out;
    const std::string pen = out.substr(at, out.find('m', at) + 1 - at);
    EXPECT_EQ(pen, c.pen);
    // No colour at all: no SGR 30-49 or 90-107.
    for (std::size_t i = out.find("\x1b["); i != std::string::npos; i = out.find("\x1b[", i + 1)) {
      const std::size_t end = out.find_first_of("mHJKhl", i + 2);
      const std::string sgr = out.substr(i + 2, end - i - 2);
      if (out[end] != 'm') continue;
      for (std::size_t p = 0; p < sgr.size();) {
        const int value = std::stoi(sgr.substr(p));
        EXPECT_TRUE(value == 0 || value == 1 || value == 7) << "SGR " << sgr;
        p = sgr.find(';', p);
        if (p == std::string::npos) break;
        ++p;
      }
    }
  }
}

}  // namespace
}  // namespace wayplan
