#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/model/cp437.h"
#include "platform/model/model_surface.h"
#include "platform/scripted/scripted_backend.h"
#include "platform/terminal/frames.h"
#ifdef WAYPLAN_HAVE_CHAFA
#include "platform/terminal/chafa/chafa_pictures.h"
#endif
#include "platform/terminal/text_map.h"
#include "platform/terminal/text_overlay.h"

namespace wayplan {
namespace {

constexpr int side = 479;
constexpr int panelX = side + 15;

struct Mark {
  const char* ident;
  int x, y;
  bool labelled = true;
  int color = 1;
};

// A map drawn as the program draws one on a 640 x 480 surface: grey background, blue dots and
// labels, the frame, the scale bar with its length, and a help panel of left-bottom lines.
class TextMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    surface.enterGraphics();
    surface.setBackgroundColor(7);
    surface.clearViewport();
  }

  void drawMarks(const std::vector<Mark>& marks) {
    surface.setViewport(0, 0, side, side, true);
    surface.setTextJustify(HorizontalJustify::centre, VerticalJustify::top);
    for (const Mark& m : marks) {
      for (const auto& [dx, dy] : {std::pair{0, 0}, {0, 1}, {1, 0}, {1, 1}})
        surface.putPixel(m.x + dx, m.y + dy, 1);
      surface.setColor(m.color);
      if (m.labelled) surface.outTextXY(m.x + 8, m.y + 2, m.ident);
    }
    surface.setViewport(0, 0, 639, side, true);
  }
  void drawFrameAndScale() {
    surface.setColor(1);
    surface.rectangle(0, 0, side, side);
    surface.line(side - 120, side - 10, side - 20, side - 10);
    surface.line(side - 120, side - 12, side - 120, side - 8);
    surface.line(side - 20, side - 12, side - 20, side - 8);
    surface.setViewport(side - 115, side - 22, side - 15, side - 12, true);
    surface.clearViewport();
    surface.setTextJustify(HorizontalJustify::centre, VerticalJustify::bottom);
    surface.outTextXY(45, 8, "181 nm");
    surface.setViewport(0, 0, 639, side, true);
  }
  // The split help and its question, at the rows of a 479-pixel map.
  void drawPanel() {
    surface.setTextJustify(HorizontalJustify::left, VerticalJustify::bottom);
    surface.setColor(1);
    for (const auto& [row, text] : panelLines) surface.outTextXY(panelX, row, text);
    surface.setColor(6);
    surface.outTextXY(panelX, 192, "Split Map (Y/N)? ");
  }
  void crossHair(int x, int y) {
    surface.setColor(6);
    surface.line(x, 0, x, side);
    surface.line(0, y, side, y);
  }
  // The picture as the terminal makes it: chafa's symbols where built, else half blocks.
  CellGrid draw(int columns, int rows) {
    layout = textMapLayout(640, 480, columns, rows);
    CellGrid grid(columns, rows);
#ifdef WAYPLAN_HAVE_CHAFA
    ChafaPictures pictures;
    pictures.symbols(machine.raster, layout.surface, grid);
#else
    halfBlocks(machine.raster, layout.surface, grid);
#endif
    cursor = drawTextMap(machine.raster, machine.overlay, layout, grid);
    return grid;
  }
  void markCurrent(const char* ident, int x, int y) {
    OverlayState& o = machine.overlay;
    o.markShown = true;
    o.markX = x;
    o.markY = y;
    o.label = ident;
    o.labelLeft = x + 8 - surface.textWidth(ident) / 2;
    o.labelTop = y + 2;
    ++o.version;
  }

  static std::string rowText(const CellGrid& grid, int y) {
    std::string text;
    for (int x = 0; x < grid.width; ++x) appendUtf8(text, grid.at(x, y).ch);
    return text;
  }
  // Cells (column, row) where `text` stands in the grid, every place it stands.
  static std::vector<std::pair<int, int>> find(const CellGrid& grid, std::string_view text) {
    std::vector<std::pair<int, int>> places;
    for (int y = 0; y < grid.height; ++y)
      for (int x = 0; x + static_cast<int>(text.size()) <= grid.width; ++x) {
        bool match = true;
        for (std::size_t k = 0; k < text.size() && match; ++k)
          match = grid.at(x + static_cast<int>(k), y).ch == static_cast<unsigned char>(text[k]);
        if (match) places.emplace_back(x, y);
      }
    return places;
  }
  static bool letter(const CellGrid& grid, int x, int y) {
    if (x < 0 || x >= grid.width) return false;
    const char32_t ch = grid.at(x, y).ch;
    return ch < 128 && std::isalnum(static_cast<int>(ch));
  }

  const std::vector<std::pair<int, const char*>> panelLines = {
      {16, "The route starts at XKAL."},
      {48, "You can split the route"},
      {64, "starting from the Depar-"},
      {80, "ture airport into as many"},
      {96, "parts as you desire."},
      {120, "You can then design the"},
      {136, "route map by map, until"},
      {152, "you reach the Destination."},
      {369, "650528 Bytes free"},
      {415, "Exit by pressing the"},
      {431, "<#> key."},
  };
  ScriptedBackend backend{parseScript("")};
  Machine machine;
  ModelSurface surface{machine, backend};
  TextMapLayout layout;
  TermCursor cursor;
};

const struct Size {
  const char* name;
  int columns, rows;
} sizes[] = {{"80x25", 80, 25}, {"120x40", 120, 40}, {"200x60", 200, 60}, {"80x60", 80, 60}};

TEST_F(TextMapTest, TheMapLeavesThePanelColumnsForItsLongestLine) {
  for (const Size& s : sizes) {
    const TextMapLayout l = textMapLayout(640, 480, s.columns, s.rows);
    EXPECT_GE(s.columns - l.panelLeft, panelMinimumWidth) << s.name;
    EXPECT_GT(l.panelLeft, l.mapColumns) << s.name << ": a blank column after the frame";
    EXPECT_LE(l.mapRows, s.rows) << s.name;
    EXPECT_NEAR(l.mapColumns, 2 * l.mapRows, 2) << s.name << ": the square stays square";
    // The map's cells are the surface layout's cells of the map square.
    EXPECT_EQ(l.surface.unitsWide * side / 640, l.mapColumns - 1) << s.name;
  }
  EXPECT_EQ(textMapLayout(640, 480, 80, 25).mapRows, 25) << "as high as the terminal";
  EXPECT_EQ(textMapLayout(640, 480, 80, 25).mapColumns, 50);
}

TEST_F(TextMapTest, PanelLinesStandWholeInTheirOwnColumnsInOrder) {
  drawMarks({{"S5K", 466, 62}, {"H1N", 470, 180}, {"V3D", 468, 362}});
  drawFrameAndScale();
  drawPanel();
  for (const Size& s : sizes) {
    const CellGrid grid = draw(s.columns, s.rows);
    int previous = -1;
    std::vector<std::string> texts;
    for (const auto& [row, text] : panelLines) texts.push_back(text);
    texts.insert(texts.begin() + 8, "Split Map (Y/N)?");
    for (const std::string& text : texts) {
      const auto places = find(grid, text);
      ASSERT_EQ(places.size(), 1u) << s.name << ": " << text;
      const auto [x, y] = places[0];
      EXPECT_EQ(x, layout.panelLeft) << s.name << ": " << text;
      EXPECT_FALSE(letter(grid, x - 1, y)) << s.name << ": glued before " << text;
      EXPECT_FALSE(letter(grid, x + static_cast<int>(text.size()), y))
          << s.name << ": glued after " << text << "\n"
          << rowText(grid, y);
      EXPECT_GT(y, previous) << s.name << ": " << text << " out of order";
      previous = y;
    }
    for (const char* label : {"S5K", "H1N", "V3D"}) {
      const auto places = find(grid, label);
      ASSERT_EQ(places.size(), 1u) << s.name << ": " << label;
      EXPECT_LE(places[0].first + 3, layout.mapColumns - 1) << s.name << ": " << label;
    }
  }
}

TEST_F(TextMapTest, LabelsStayWholeApartAndAreLeftOutWhenTheirRowIsFull) {
  std::vector<Mark> marks = {{"AAA", 100, 200}, {"BBB", 106, 200}, {"CCC", 112, 201}};
  // A row with more labels than cells at 80 x 25.
  static const std::vector<std::string> crowd = [] {
    std::vector<std::string> idents;
    for (int i = 0; i < 20; ++i) idents.push_back("R" + std::to_string(10 + i));
    return idents;
  }();
  for (int i = 0; i < 20; ++i) marks.push_back({crowd[i].c_str(), 10 + 23 * i, 300});
  drawMarks(marks);
  drawFrameAndScale();
  for (const Size& s : sizes) {
    const CellGrid grid = draw(s.columns, s.rows);
    int shown = 0;
    for (const Mark& m : marks) {
      const auto places = find(grid, m.ident);
      ASSERT_LE(places.size(), 1u) << s.name << ": " << m.ident;
      if (places.empty()) continue;
      ++shown;
      const auto [x, y] = places[0];
      EXPECT_GE(x, 1) << s.name << ": " << m.ident;
      EXPECT_LE(x + 3, layout.mapColumns - 1) << s.name << ": " << m.ident;
      EXPECT_FALSE(letter(grid, x - 1, y)) << s.name << ": " << rowText(grid, y);
      EXPECT_FALSE(letter(grid, x + 3, y)) << s.name << ": " << rowText(grid, y);
    }
    for (const char* ident : {"AAA", "BBB", "CCC"})
      EXPECT_EQ(find(grid, ident).size(), 1u) << s.name << ": " << ident << " moved aside";
    // Twenty labels of three letters, a blank between two, inside the frame.
    const bool crowded = layout.mapColumns - 2 < 20 * 4 - 1;
    if (crowded)
      EXPECT_LT(shown, static_cast<int>(marks.size())) << s.name << ": the full row lost some";
    else
      EXPECT_EQ(shown, static_cast<int>(marks.size())) << s.name;
    EXPECT_GE(shown, std::min(static_cast<int>(marks.size()), 3 + (layout.mapColumns - 2) / 5))
        << s.name << ": as many as fit";
  }
}

TEST_F(TextMapTest, DotsShowAsSymbolsWhereNoLabelCoversThem) {
  drawMarks({{"EDG", 4, 240, false}, {"MID", 240, 100}});
  drawFrameAndScale();
  for (const Size& s : sizes) {
    const CellGrid grid = draw(s.columns, s.rows);
    const CellMap map{machine.raster, layout.surface};
    // (Inside the frame: at some sizes the dot's own column is the frame's.)
    const TermCell& dot = grid.at(std::max(map.column(4), 1), map.row(240));
    EXPECT_EQ(dot.ch, U'\u2022') << s.name;
    EXPECT_EQ(dot.fg, 1) << s.name;
    EXPECT_EQ(dot.bg, 7) << s.name;
    EXPECT_EQ(find(grid, "MID").size(), 1u) << s.name;
  }
}

TEST_F(TextMapTest, FrameAndScaleBarLieInsideTheMapAndNothingStraysBelowThePanel) {
  drawMarks({{"B2E", 100, 446}, {"K1D", 400, 440}});
  drawFrameAndScale();
  drawPanel();
  for (const Size& s : sizes) {
    const CellGrid grid = draw(s.columns, s.rows);
    const int right = layout.mapColumns - 1, bottom = layout.mapRows - 1;
    EXPECT_EQ(grid.at(0, 0).ch, U'\u250C') << s.name;
    EXPECT_EQ(grid.at(right, 0).ch, U'\u2510') << s.name;
    EXPECT_EQ(grid.at(0, bottom).ch, U'\u2514') << s.name;
    EXPECT_EQ(grid.at(right, bottom).ch, U'\u2518') << s.name;
    for (int y = 1; y < bottom; ++y) {
      EXPECT_EQ(grid.at(0, y).ch, U'\u2502') << s.name << " row " << y;
      EXPECT_EQ(grid.at(right, y).ch, U'\u2502') << s.name << " row " << y;
    }
    const auto scale = find(grid, "181 nm");
    ASSERT_EQ(scale.size(), 1u) << s.name;
    const auto [x, y] = scale[0];
    EXPECT_LT(y, bottom) << s.name << ": above the frame";
    const std::string row = rowText(grid, y);
    EXPECT_NE(row.find("\u251C\u2500"), std::string::npos) << s.name << ": " << row;
    EXPECT_NE(row.find("\u2500\u2524"), std::string::npos) << s.name << ": " << row;
    int barEnd = x;
    while (grid.at(barEnd, y).ch != U'\u2524') ++barEnd;
    EXPECT_LT(barEnd, right) << s.name;
    // Right of the map only the panel's lines; below the map nothing at all.
    for (int r = 0; r < grid.height; ++r)
      for (int c = layout.mapColumns; c < grid.width; ++c) {
        const char32_t ch = grid.at(c, r).ch;
        EXPECT_TRUE(ch < 128) << s.name << ": a symbol at " << c << ", " << r;
        if (r >= layout.mapRows) {
          EXPECT_EQ(ch, U' ') << s.name << " at " << c << ", " << r;
        }
      }
  }
}

// The frame stays whole: `bottom` and `right` are its last row and column.
::testing::AssertionResult frameWhole(const CellGrid& grid, int right, int bottom) {
  for (int x = 1; x < right; ++x)
    for (const int y : {0, bottom})
      if (const char32_t ch = grid.at(x, y).ch;
          ch != U'\u2500' && ch != U'\u253C' && ch != U'\u2502')
        return ::testing::AssertionFailure()
               << "cell " << x << ", " << y << " holds " << static_cast<unsigned>(ch);
  for (int y = 1; y < bottom; ++y)
    for (const int x : {0, right})
      if (const char32_t ch = grid.at(x, y).ch;
          ch != U'\u2502' && ch != U'\u253C' && ch != U'\u2500')
        return ::testing::AssertionFailure()
               << "cell " << x << ", " << y << " holds " << static_cast<unsigned>(ch);
  return ::testing::AssertionSuccess();
}

TEST_F(TextMapTest, MarksJustInsideTheMapsEdgesKeepTheirDotsAndLabelsOffTheFrame) {
  // The nearest the map puts a mark to each edge: columns 5 and S - 5, rows 5 and S - 15.
  drawMarks({{"A6Z", 240, 6},
             {"LFT", 6, 200},
             {"RGT", side - 6, 300},
             {"BOT", 150, side - 16},
             {"TL", 5, 5, false},
             {"BR", side - 5, side - 15, false}});
  drawFrameAndScale();
  for (const Size& s : sizes) {
    const CellGrid grid = draw(s.columns, s.rows);
    const CellMap map{machine.raster, layout.surface};
    const int right = layout.mapColumns - 1, bottom = layout.mapRows - 1;
    EXPECT_TRUE(frameWhole(grid, right, bottom)) << s.name;
    for (const char* label : {"A6Z", "LFT", "RGT", "BOT"}) {
      const auto places = find(grid, label);
      ASSERT_EQ(places.size(), 1u) << s.name << ": " << label;
      EXPECT_GT(places[0].second, 0) << s.name << ": " << label;
      EXPECT_LT(places[0].second, bottom) << s.name << ": " << label;
    }
    // (A label covers its own dot.)
    for (const auto& [x, y] : {std::pair{5, 5}, std::pair{side - 5, side - 15}})
      EXPECT_EQ(
          grid.at(std::clamp(map.column(x), 1, right - 1), std::clamp(map.row(y), 1, bottom - 1))
              .ch,
          U'\u2022')
          << s.name << ": the dot at " << x << ", " << y;
  }
}

TEST_F(TextMapTest, TheScaleBarAndItsLengthStayWhenTheVerticalLineCrossesThem) {
  // The bar runs from S - 120 to S - 20 with its length above it, centred on S - 70.
  for (const int x : {side - 121, side - 120, side - 100, side - 70, side - 21, side - 20})
    for (const Size& s : sizes) {
      SetUp();
      drawMarks({{"K1D", side - 110, side - 22}});
      drawFrameAndScale();
      crossHair(x, 200);
      const CellGrid grid = draw(s.columns, s.rows);
      const int right = layout.mapColumns - 1, bottom = layout.mapRows - 1;
      EXPECT_TRUE(frameWhole(grid, right, bottom)) << s.name << ", line at " << x;
      const auto scale = find(grid, "181 nm");
      ASSERT_EQ(scale.size(), 1u) << s.name << ", line at " << x << "\n"
                                  << rowText(grid, bottom - 1) << "\n"
                                  << rowText(grid, bottom);
      const int row = scale[0].second;
      EXPECT_LT(row, bottom) << s.name << ", line at " << x;
      // Each end a tick, or the line crossing it; the line may cross between them too.
      int ends = 0;
      for (int c = 1; c < right; ++c)
        ends += grid.at(c, row).ch == U'\u251C' || grid.at(c, row).ch == U'\u2524' ||
                grid.at(c, row).ch == U'\u253C';
      EXPECT_TRUE(ends == 2 || ends == 3)
          << s.name << ", line at " << x << ": " << rowText(grid, row);
    }
}

TEST_F(TextMapTest, ALabelTheScaleBarsBoxClipsKeepsItsPlace) {
  // A mark left of the bar whose label runs a pixel or two into the box the bar's length is
  // written in: the box is cleared after the labels.
  drawMarks({{"K1D", side - 127, side - 22}});
  drawFrameAndScale();
  for (const Size& s : sizes) {
    const CellGrid grid = draw(s.columns, s.rows);
    EXPECT_EQ(find(grid, "K1D").size(), 1u) << s.name;
    EXPECT_EQ(find(grid, "181 nm").size(), 1u) << s.name;
  }
}

TEST_F(TextMapTest, BothCrossHairLinesShowInEveryCellTheyCrossOverLabelsToo) {
  // Lines at several places, some of them on the edge of a cell.
  for (const auto& [x, y] : {std::pair{32, 155}, std::pair{118, 183}, std::pair{211, 270}})
    for (const Size& s : sizes) {
      SetUp();
      drawMarks(
          {{"XKAL", 30, 152, true, 4}, {"Z5D", 211, 161}, {"B3K", 28, 171}, {"V3R", 110, 181}});
      drawFrameAndScale();
      crossHair(x, y);
      const CellGrid grid = draw(s.columns, s.rows);
      const CellMap map{machine.raster, layout.surface};
      const int column = map.column(x), row = map.row(y);
      const auto onLine = [](const TermCell& cell, char32_t symbol) {
        return (cell.ch == symbol && cell.fg == 6) || (cell.ch != U' ' && cell.bg == 6);
      };
      for (int y = 0; y < layout.mapRows; ++y)
        if (y != row) {
          EXPECT_TRUE(onLine(grid.at(column, y), U'\u2502')) << s.name << " row " << y;
        }
      for (int x = 0; x < layout.mapColumns; ++x)
        if (x != column) {
          EXPECT_TRUE(onLine(grid.at(x, row), U'\u2500')) << s.name << " column " << x << "\n"
                                                          << rowText(grid, row);
        }
      EXPECT_TRUE(onLine(grid.at(column, row), U'\u253C')) << s.name;
      // No piece of a line in the cells beside it.
      const auto piece = [](char32_t ch) { return ch >= U'\u2580' && ch <= U'\u259F'; };
      for (int y = 0; y < layout.mapRows; ++y) {
        EXPECT_FALSE(piece(grid.at(column - 1, y).ch)) << s.name << " row " << y;
        EXPECT_FALSE(piece(grid.at(column + 1, y).ch)) << s.name << " row " << y;
      }
      for (int x = 0; x < layout.mapColumns; ++x) {
        EXPECT_FALSE(piece(grid.at(x, row - 1).ch)) << s.name << " column " << x;
        EXPECT_FALSE(piece(grid.at(x, row + 1).ch)) << s.name << " column " << x;
      }
      // The labels the lines pass over stay readable.
      for (const char* ident : {"XKAL", "Z5D", "B3K", "V3R"})
        EXPECT_EQ(find(grid, ident).size(), 1u) << s.name << ": " << ident;
    }
}

TEST_F(TextMapTest, TheCurrentMarksLabelIsReversedAndFollowsTheOverlay) {
  const std::vector<Mark> marks = {{"V3R", 118, 183}, {"N6M", 211, 270}, {"EDG", 3, 300, false}};
  drawMarks(marks);
  drawFrameAndScale();
  const auto reversed = [&](const CellGrid& grid, const char* ident) {
    const auto places = find(grid, ident);
    if (places.size() != 1) return false;
    for (int k = 0; k < 3; ++k) {
      const TermCell& cell = grid.at(places[0].first + k, places[0].second);
      if (cell.fg != 15 || cell.bg != 1) return false;
    }
    return true;
  };
  for (const Size& s : sizes) {
    machine.overlay = {};
    EXPECT_FALSE(reversed(draw(s.columns, s.rows), "V3R")) << s.name;
    markCurrent("V3R", 118, 183);
    CellGrid grid = draw(s.columns, s.rows);
    EXPECT_TRUE(reversed(grid, "V3R")) << s.name;
    EXPECT_FALSE(reversed(grid, "N6M")) << s.name;
    markCurrent("N6M", 211, 270);
    grid = draw(s.columns, s.rows);
    EXPECT_FALSE(reversed(grid, "V3R")) << s.name << ": the highlight moved on";
    EXPECT_TRUE(reversed(grid, "N6M")) << s.name;
    markCurrent("EDG", 3, 300);
    EXPECT_TRUE(reversed(draw(s.columns, s.rows), "EDG")) << s.name << ": a label not drawn";
    machine.overlay.label.clear();
    grid = draw(s.columns, s.rows);
    const CellMap map{machine.raster, layout.surface};
    // (Inside the frame: the dot's own column is the frame's.)
    EXPECT_EQ(grid.at(std::max(map.column(3), 1), map.row(300)), (TermCell{U'\u2022', 15, 1}))
        << s.name << ": a mark without label has its dot reversed";
    machine.overlay.markShown = false;
    grid = draw(s.columns, s.rows);
    for (const Mark& m : marks) EXPECT_FALSE(reversed(grid, m.ident)) << s.name << ": cleared";
    EXPECT_TRUE(find(grid, "EDG").empty()) << s.name;
  }
}

TEST_F(TextMapTest, PickedMarksAreReversedInTheRouteColourAndTheCurrentMarkOverThem) {
  const std::vector<Mark> marks = {
      {"V3R", 118, 183}, {"N6M", 211, 270}, {"S1A", 300, 350}, {"EDG", 3, 300, false}};
  drawMarks(marks);
  drawFrameAndScale();
  const auto colours = [&](const CellGrid& grid, const char* ident, std::uint8_t fg,
                           std::uint8_t bg) {
    const auto places = find(grid, ident);
    if (places.size() != 1) return false;
    for (int k = 0; k < 3; ++k) {
      const TermCell& cell = grid.at(places[0].first + k, places[0].second);
      if (cell.fg != fg || cell.bg != bg) return false;
    }
    return true;
  };
  const auto shown = [&](const Mark& m) {
    return CurrentMark{
        m.x,     m.y,  m.labelled ? m.ident : "", m.x + 8 - surface.textWidth(m.ident) / 2,
        m.y + 2, false};
  };
  for (const Size& s : sizes) {
    machine.overlay = {};
    machine.overlay.picked = {shown(marks[0]), shown(marks[3]), shown(marks[1])};
    markCurrent("N6M", 211, 270);
    const CellGrid grid = draw(s.columns, s.rows);
    EXPECT_TRUE(colours(grid, "V3R", 0, 14)) << s.name << ": picked";
    EXPECT_TRUE(colours(grid, "N6M", 15, 1)) << s.name << ": picked and current";
    EXPECT_TRUE(colours(grid, "S1A", 1, 7)) << s.name << ": neither";
    const CellMap map{machine.raster, layout.surface};
    EXPECT_EQ(grid.at(std::max(map.column(3), 1), map.row(300)), (TermCell{U'\u2022', 0, 14}))
        << s.name << ": a picked mark without a label has its dot reversed";
  }
}

TEST_F(TextMapTest, AnOffMapHighlightIsNamedInsideTheFrameOverNoOtherLabel) {
  // Labels at the right and bottom edges, where an off-map mark's name would land.
  drawMarks({{"V3R", 118, 183}, {"EST", 455, 200}, {"STH", 190, 455}, {"CNR", 455, 440}});
  drawFrameAndScale();
  drawPanel();
  const struct {
    const char* name;
    int x, y, labelLeft, labelTop;
  } cases[] = {
      {"east of the map", 642, 200, 640, 202},
      {"south of the map", 200, 482, 198, 484},
      {"both", 642, 482, 640, 484},
  };
  for (const Size& s : sizes)
    for (const auto& c : cases) {
      machine.overlay = {};
      machine.overlay.markShown = true;
      machine.overlay.markOffMap = true;
      machine.overlay.markX = c.x;
      machine.overlay.markY = c.y;
      machine.overlay.label = "H5D";
      machine.overlay.labelLeft = c.labelLeft;
      machine.overlay.labelTop = c.labelTop;
      const CellGrid grid = draw(s.columns, s.rows);
      const auto places = find(grid, "H5D, off map");
      ASSERT_EQ(places.size(), 1u) << s.name << ": " << c.name;
      const auto [x, y] = places[0];
      EXPECT_GT(x, 0) << s.name << ": " << c.name;
      EXPECT_LT(x + 12, layout.mapColumns) << s.name << ": " << c.name;
      EXPECT_GT(y, 0) << s.name << ": " << c.name;
      EXPECT_LT(y, layout.mapRows - 1) << s.name << ": " << c.name;
      EXPECT_EQ(grid.at(x, y).fg, 15) << s.name << ": " << c.name;
      for (const char* label : {"V3R", "EST", "STH", "CNR"})
        EXPECT_EQ(find(grid, label).size(), 1u) << s.name << ": " << c.name << " covers " << label;
    }
}

TEST_F(TextMapTest, TheRouteStripStandsInThePanelsFreeRowsBelowTheEntry) {
  drawMarks({{"V3R", 118, 183}});
  drawFrameAndScale();
  drawPanel();
  RouteStrip strip;
  strip.mapNumber = 1;
  strip.mapCount = 2;
  strip.route = {"XKAL", "V3R"};
  strip.pointed = "N6M 114.05 30 nm";
  strip.leg = "217 nm 136\xc2\xb0";
  strip.keys = "/ ID  Backspace  #  middle button";
  for (const Size& s : sizes)
    for (const bool entry : {false, true}) {
      machine.overlay = {};
      machine.overlay.stripShown = true;
      machine.overlay.strip = strip;
      machine.overlay.entryOpen = entry;
      const CellGrid grid = draw(s.columns, s.rows);
      const std::string name = std::string(s.name) + (entry ? ", entry open" : "");
      for (const auto& [row, text] : panelLines)
        EXPECT_EQ(find(grid, text).size(), 1u) << name << ": the strip covers " << text;
      EXPECT_EQ(find(grid, "Split Map (Y/N)?").size(), 1u) << name;
      const int entryRow = find(grid, "ID: _____").empty() ? -1 : find(grid, "ID: _____")[0].second;
      EXPECT_EQ(entryRow >= 0, entry) << name;
      int previous = entryRow;
      for (const char* text :
           {"Map 1/2", "Route: XKAL V3R", "N6M 114.05 30 nm", "217 nm 136\u00b0"}) {
        std::u32string wanted;
        for (std::size_t pos = 0; pos < std::string_view(text).size();)
          wanted += decodeUtf8(text, pos);
        int found = -1;
        for (int y = 0; y < grid.height && found < 0; ++y) {
          bool match = true;
          for (std::size_t k = 0; k < wanted.size() && match; ++k)
            match = grid.at(layout.panelLeft + static_cast<int>(k), y).ch == wanted[k];
          if (match) found = y;
        }
        ASSERT_GE(found, 0) << name << ": " << text;
        EXPECT_GT(found, previous) << name << ": " << text << " out of order";
        EXPECT_LT(found, layout.mapRows) << name << ": " << text;
        previous = found;
      }
    }
}

TEST_F(TextMapTest, ALongRouteLeavesTheStripRoomForThePointedNavaid) {
  drawMarks({{"V3R", 118, 183}});
  drawFrameAndScale();
  drawPanel();
  RouteStrip strip;
  strip.mapNumber = 1;
  strip.mapCount = 1;
  for (int i = 0; i < 40; ++i) strip.route.push_back("R" + std::to_string(10 + i));
  strip.pointed = "N6M 114.05 30 nm";
  strip.leg = "217 nm 136\xc2\xb0";
  strip.keys = "/ ID: pick by ID  Backspace: take back  # or middle button: leave map";
  for (const Size& s : sizes) {
    machine.overlay = {};
    machine.overlay.stripShown = true;
    machine.overlay.strip = strip;
    const CellGrid grid = draw(s.columns, s.rows);
    EXPECT_EQ(find(grid, "N6M 114.05 30 nm").size(), 1u) << s.name;
    EXPECT_EQ(find(grid, "R49").size(), 1u) << s.name << ": the route's last ID";
    for (const auto& [row, text] : panelLines)
      EXPECT_EQ(find(grid, text).size(), 1u) << s.name << ": the strip covers " << text;
  }
}

TEST_F(TextMapTest, TheHintStandsUnderTheSplitPromptAndCoversNoLineOfThePanel) {
  drawMarks({{"V3R", 118, 183}});
  drawFrameAndScale();
  drawPanel();
  surface.outTextXY(panelX, 208, "At Node:  V3");
  surface.outTextXY(panelX, 240, "Insert ID, then <CR>");
  for (const Size& s : sizes) {
    machine.overlay = {};
    machine.overlay.hintShown = true;
    machine.overlay.hint = "Three characters, a blank after a two-letter ID, then Enter";
    const CellGrid grid = draw(s.columns, s.rows);
    for (const auto& [row, text] : panelLines)
      EXPECT_EQ(find(grid, text).size(), 1u) << s.name << ": the hint covers " << text;
    const auto insert = find(grid, "Insert ID, then <CR>");
    ASSERT_EQ(insert.size(), 1u) << s.name;
    const auto hint = find(grid, "Three characters,");
    ASSERT_EQ(hint.size(), 1u) << s.name;
    EXPECT_EQ(hint[0].first, layout.panelLeft) << s.name;
    EXPECT_GT(hint[0].second, insert[0].second) << s.name << ": under the prompt";
    const auto last = find(grid, "Enter");
    ASSERT_EQ(last.size(), 1u) << s.name << ": the hint whole";
    EXPECT_GE(last[0].second, hint[0].second) << s.name;
  }
}

TEST_F(TextMapTest, TheCellsOfEachMarkAreWhereItsDotAndLabelWereDrawn) {
  const std::vector<Mark> marks = {{"V3R", 118, 183}, {"N6M", 211, 270}, {"EDG", 7, 300, false}};
  drawMarks(marks);
  drawFrameAndScale();
  for (const Size& s : sizes) {
    machine.overlay = {};
    for (const Mark& m : marks)
      machine.overlay.marks.push_back({m.x, m.y, m.labelled ? m.ident : "",
                                       m.x + 8 - surface.textWidth(m.ident) / 2, m.y + 2, false});
    machine.overlay.marks.push_back({642, 100, "H5D", 640, 102, true});
    layout = textMapLayout(640, 480, s.columns, s.rows);
    CellGrid grid(s.columns, s.rows);
    halfBlocks(machine.raster, layout.surface, grid);
    std::vector<MarkCells> cells;
    drawTextMap(machine.raster, machine.overlay, layout, grid, &cells);
    ASSERT_EQ(cells.size(), 4u) << s.name;
    for (int i = 0; i < 2; ++i) {
      const auto places = find(grid, marks[static_cast<std::size_t>(i)].ident);
      ASSERT_EQ(places.size(), 1u) << s.name;
      EXPECT_EQ(cells[i].labelStart, places[0].first) << s.name << ": " << marks[i].ident;
      EXPECT_EQ(cells[i].labelRow, places[0].second) << s.name << ": " << marks[i].ident;
      EXPECT_EQ(cells[i].labelLength, 3) << s.name;
    }
    EXPECT_EQ(cells[2].labelRow, -1) << s.name;
    ASSERT_GE(cells[2].dotRow, 0) << s.name;
    EXPECT_EQ(grid.at(cells[2].dotColumn, cells[2].dotRow).ch, U'\u2022') << s.name;
    EXPECT_EQ(cells[3].dotRow, -1) << s.name << ": off the map";
    EXPECT_EQ(cells[3].labelRow, -1) << s.name << ": off the map";
  }
}

TEST_F(TextMapTest, TheIdEntryShowsBesideThePanelWithTheCursorAtItsEnd) {
  drawMarks({{"V3R", 118, 183}});
  drawFrameAndScale();
  drawPanel();
  for (const Size& s : sizes) {
    machine.overlay = {};
    draw(s.columns, s.rows);
    EXPECT_FALSE(cursor.visible) << s.name;
    machine.overlay.entryOpen = true;
    machine.overlay.entryText = "V3";
    const CellGrid grid = draw(s.columns, s.rows);
    const auto places = find(grid, "ID: V3___");
    ASSERT_EQ(places.size(), 1u) << s.name;
    const auto [x, y] = places[0];
    EXPECT_EQ(x, layout.panelLeft) << s.name;
    EXPECT_EQ(grid.at(x, y).bg, 1) << s.name;
    EXPECT_TRUE(cursor.visible) << s.name;
    EXPECT_EQ(cursor.x, x + 6) << s.name;
    EXPECT_EQ(cursor.y, y) << s.name;
    for (const auto& [row, text] : panelLines)
      EXPECT_EQ(find(grid, text).size(), 1u) << s.name << ": the entry covers " << text;
  }
}

TEST_F(TextMapTest, AnOverlayFarOffTheMapStaysInsideItsFrame) {
  drawMarks({{"V3R", 118, 183}});
  drawFrameAndScale();
  drawPanel();
  const struct {
    const char* name;
    int x, y, labelLeft, labelTop;
    const char* label;
  } cases[] = {
      {"left and below", -500, 9000, -520, 9002, "FAR"},
      {"right and above", 642, -40, 640, -38, "OFFMAP"},
      {"no label off the map", 642, 482, 0, 0, ""},
  };
  for (const Size& s : sizes)
    for (const auto& c : cases) {
      machine.overlay = {};
      machine.overlay.markShown = true;
      machine.overlay.markX = c.x;
      machine.overlay.markY = c.y;
      machine.overlay.label = c.label;
      machine.overlay.labelLeft = c.labelLeft;
      machine.overlay.labelTop = c.labelTop;
      machine.overlay.entryOpen = true;
      machine.overlay.entryText = "LONGER THAN ANY ID";
      const CellGrid grid = draw(s.columns, s.rows);
      int reversed = 0;
      for (int y = 0; y < grid.height; ++y)
        for (int x = 0; x < grid.width; ++x)
          if (grid.at(x, y).fg == 15 && grid.at(x, y).bg == 1 && x < layout.mapColumns) {
            ++reversed;
            EXPECT_GT(x, 0) << s.name << ": " << c.name;
            EXPECT_LT(x, layout.mapColumns - 1) << s.name << ": " << c.name;
          }
      const int expected = *c.label ? static_cast<int>(std::string_view(c.label).size()) : 1;
      EXPECT_EQ(reversed, expected) << s.name << ": " << c.name;
      EXPECT_LE(cursor.x, grid.width - 1) << s.name << ": " << c.name;
    }
}

TEST(TextMapImages, BelowAnImageTheOverlayIsALineOfText) {
  const auto line = [](const CellGrid& grid, int y) {
    std::string text;
    for (int x = 0; x < grid.width; ++x) appendUtf8(text, grid.at(x, y).ch);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  };
  OverlayState overlay;
  CellGrid grid(80, 25);
  EXPECT_FALSE(drawOverlayLine(overlay, 24, grid).visible);
  EXPECT_EQ(line(grid, 24), "");
  overlay.markShown = true;
  overlay.label = "V3R  ";
  drawOverlayLine(overlay, 24, grid);
  EXPECT_EQ(line(grid, 24), "Current mark: V3R");
  EXPECT_EQ(grid.at(14, 24), (TermCell{U'V', 15, 1})) << "the label reversed";
  overlay.entryOpen = true;
  overlay.entryText = "S1";
  grid = CellGrid(80, 25);
  const TermCursor cursor = drawOverlayLine(overlay, 24, grid);
  EXPECT_EQ(line(grid, 24), "Current mark: V3R  ID: S1___");
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.x, 25);
  EXPECT_EQ(cursor.y, 24);
  CellGrid narrow(10, 2);
  EXPECT_FALSE(drawOverlayLine(overlay, 1, narrow).visible) << "the entry beyond the edge";
  EXPECT_EQ(line(narrow, 1), "Current ma");
  EXPECT_FALSE(drawOverlayLine(overlay, 2, narrow).visible) << "no such row";
}

}  // namespace
}  // namespace wayplan
