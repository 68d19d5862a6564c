#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/model/cp437.h"
#include "platform/terminal/mark_cells.h"
#include "platform/terminal/route_strip.h"

namespace wayplan {
namespace {

std::string utf8(const std::u32string& text) {
  std::string out;
  for (const char32_t ch : text) appendUtf8(out, ch);
  return out;
}

TEST(MarkAtCell, AClickTakesTheMarkSeenInOrNextToItsCellTheNearestFirst) {
  // Three marks on one row of cells: A's dot at column 10 and its label at 11-13, B's label at
  // 15-17 with its dot above it at 16, C only a dot at 20; D off the map (no cells).
  const std::vector<MarkCells> cells = {
      {10, 5, 11, 5, 3},
      {16, 4, 15, 5, 3},
      {20, 5, 0, -1, 0},
      {},
  };
  const struct {
    const char* name;
    int column, row;
    int expected;
  } cases[] = {
      {"on A's dot", 10, 5, 0},
      {"on A's label", 12, 5, 0},
      {"left of A's dot", 9, 5, 0},
      {"below A's label", 13, 6, 0},
      {"two cells left of A", 8, 5, -1},
      {"on B's label's first cell", 15, 5, 1},
      {"between A's and B's labels: A's last cell is as near, and first in the list", 14, 5, 0},
      {"on B's dot above its label", 16, 4, 1},
      {"above A's label, diagonal to B's dot only at two", 13, 4, 0},
      {"next to C's dot", 21, 6, 2},
      {"between B's label and C's dot: B is one cell off, C two", 18, 5, 1},
      {"between them by one more: C's dot is next to it", 19, 5, 2},
      {"far from all", 40, 20, -1},
      {"above everything", 12, 2, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(markAtCell(cells, c.column, c.row), c.expected) << c.name;
  EXPECT_EQ(markAtCell({}, 10, 5), -1) << "no marks in view";
}

TEST(MarkAtCell, CoLocatedMarksGiveTheFirstInTheList) {
  const std::vector<MarkCells> cells = {{30, 10, 31, 10, 3}, {30, 10, 31, 11, 4}};
  EXPECT_EQ(markAtCell(cells, 30, 10), 0);
  EXPECT_EQ(markAtCell(cells, 32, 11), 1) << "the second one's own label";
}

TEST(PictureMarkCells, DotsAndLabelsAtTheCellsOfTheLayoutOffMapMarksNone) {
  Raster raster;
  raster.textRuns.push_back({108, 202, 125, 209, 1, "V3R", 20});
  for (int x = 108; x <= 125; ++x) raster.pixels[202 * 640 + x] = 1;  // the label's ink
  const SurfaceLayout layout = fitSurface(640, 480, 64, 24, 10, 20);  // 10 pixels a cell
  const std::vector<CurrentMark> marks = {
      {100, 200, "V3R", 108, 202, false},
      {100, 200, "V3R", 150, 300, false},  // its label is not where this one says
      {642, 100, "H5D", 630, 102, true},
  };
  const std::vector<MarkCells> cells = pictureMarkCells(raster, marks, layout);
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0].dotColumn, 10);
  EXPECT_EQ(cells[0].dotRow, 10);
  EXPECT_EQ(cells[0].labelStart, 10);
  EXPECT_EQ(cells[0].labelLength, 3);
  EXPECT_EQ(cells[0].labelRow, 10);
  EXPECT_EQ(cells[1].labelRow, -1);
  EXPECT_EQ(cells[1].dotRow, 10);
  EXPECT_EQ(cells[2].dotRow, -1);
  EXPECT_EQ(cells[2].labelRow, -1);
}

TEST(RingPicked, RingsArePaintedOnACopyRoundEachPickedDotInsideTheMap) {
  Raster raster;
  raster.pixels.assign(raster.pixels.size(), 7);
  const std::vector<CurrentMark> picked = {
      {100, 100, "V3R", 0, 0, false}, {3, 3, "EDG", 0, 0, false}, {642, 40, "H5D", 0, 0, true}};
  const Raster ringed = ringPicked(raster, picked, 479);
  EXPECT_TRUE(std::all_of(raster.pixels.begin(), raster.pixels.end(), [](std::uint8_t p) {
    return p == 7;
  })) << "the surface stays as it was";
  const auto ring = [&](int x, int y) { return ringed.at(x, y) == pickRingColor; };
  // The dot covers pixels 100 and 101 both ways: the ring runs round its middle.
  for (const auto& [dx, dy] : {std::pair{0, 1 - pickRingRadius},
                               {pickRingRadius, 0},
                               {0, pickRingRadius},
                               {1 - pickRingRadius, 1}})
    EXPECT_TRUE(ring(100 + dx, 100 + dy)) << dx << ", " << dy;
  for (int y = 98; y <= 103; ++y)
    for (int x = 98; x <= 103; ++x) EXPECT_FALSE(ring(x, y)) << "the dot and its neighbours";
  EXPECT_FALSE(ring(100, 100 - pickRingRadius - 3));
  // Clipped at the map's edge, and nothing for a mark off the map.
  int count = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (ring(x, y)) {
        EXPECT_LE(x, 479);
        EXPECT_TRUE(std::abs(x - 100) <= 9 || std::abs(x - 3) <= 9) << x << ", " << y;
        ++count;
      }
  EXPECT_GT(count, 40);
}

TEST(RouteStripLines, LinesWrapAtBlanksInTheWidthGiven) {
  RouteStrip strip;
  strip.mapNumber = 2;
  strip.mapCount = 3;
  strip.route = {"XKAL", "V3R", "N6M", "S1A", "S7N"};
  strip.pointed = "XMOR 109.10 28 nm";
  strip.leg = "137 nm 79\xc2\xb0";
  strip.keys = "/ ID: pick by ID  Backspace: take back";
  const auto texts = [](const std::vector<StripLine>& lines) {
    std::vector<std::string> out;
    for (const StripLine& line : lines) out.push_back((line.heading ? "*" : "") + utf8(line.text));
    return out;
  };
  EXPECT_EQ(
      texts(routeStripLines(strip, 29)),
      (std::vector<std::string>{"*Map 2/3", "Route: XKAL V3R N6M S1A S7N", "XMOR 109.10 28 nm",
                                "137 nm 79\u00b0", "/ ID: pick by ID", "Backspace: take back"}));
  EXPECT_EQ(texts(routeStripLines(strip, 14)),
            (std::vector<std::string>{"*Map 2/3", "Route: XKAL", "  V3R N6M S1A", "  S7N",
                                      "XMOR 109.10 28", "  nm", "137 nm 79\u00b0", "/ ID: pick by",
                                      "  ID", "Backspace:", "  take back"}));
  for (const int width : {1, 2, 3, 5})
    for (const StripLine& line : routeStripLines(strip, width))
      EXPECT_LE(static_cast<int>(line.text.size()), width) << width;
  EXPECT_TRUE(routeStripLines(strip, 0).empty());
  EXPECT_EQ(utf8(routeStripLine(strip)),
            "Map 2/3  Route: XKAL V3R N6M S1A S7N  XMOR 109.10 28 nm  137 nm 79\u00b0");
  EXPECT_TRUE(routeStripLines(RouteStrip{}, 29).empty()) << "nothing to show";
}

TEST(RouteStripLines, ShortOfRoomTheKeysGoFirstThenTheRoutesFirstIds) {
  RouteStrip strip;
  strip.mapNumber = 2;
  strip.mapCount = 3;
  strip.route = {"XKAL", "V3R", "N6M", "S1A", "S7N", "XMOR"};
  strip.pointed = "N6M";
  strip.keys = "/ ID: pick  Backspace: back";
  const auto texts = [&](int maxLines) {
    std::vector<std::string> out;
    for (const StripLine& line : routeStripLines(strip, 20, maxLines))
      out.push_back(utf8(line.text));
    return out;
  };
  EXPECT_EQ(texts(6).size(), 6u) << "all of it";
  EXPECT_EQ(texts(5),
            (std::vector<std::string>{"Map 2/3", "Route: XKAL V3R N6M", "  S1A S7N XMOR", "N6M"}));
  EXPECT_EQ(texts(3), (std::vector<std::string>{"Map 2/3", "Route: ... S7N XMOR", "N6M"}));
  EXPECT_EQ(texts(1), (std::vector<std::string>{"Map 2/3"}));
  EXPECT_TRUE(texts(0).empty());
}

TEST(OverlayText, Utf8WhereValidElseCodePage437) {
  EXPECT_EQ(overlayText("79\xc2\xb0"), U"79\u00b0");
  EXPECT_EQ(overlayText("79\xf8"), U"79\u00b0") << "code page 437's degree sign";
  EXPECT_EQ(overlayText(""), U"");
}

}  // namespace
}  // namespace wayplan
