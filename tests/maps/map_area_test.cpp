#include "maps/map_area.h"

#include <gtest/gtest.h>

#include <limits>
#include <list>
#include <string>

#include "platform/program_end.h"
#include "screens/text_screens.h"
#include "support/harness.h"

namespace wayplan {
namespace {

using testing::ScriptRun;
using testing::TempDir;

constexpr std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();

Waypoint at(const char* ident, std::int32_t north, std::int32_t east, std::int16_t range = 0) {
  Waypoint w;
  w.ident = ident;
  w.north = north;
  w.east = east;
  w.range = range;
  return w;
}

WaypointList chainOf(RecordStore& store, std::initializer_list<Waypoint> points) {
  WaypointList chain = makeRecordList<Waypoint>(store);
  for (const Waypoint& w : points) chain.push_back(w);
  return chain;
}

struct AreaCase {
  const char* name;
  std::int32_t n1, e1, n2, e2;
  AreaBounds expected;
};

void PrintTo(const AreaCase& c, std::ostream* out) {
  *out << c.name;
}

class MapArea : public ::testing::TestWithParam<AreaCase> {};

TEST_P(MapArea, IsTheSquareWithItsMargins) {
  const AreaCase& c = GetParam();
  TempDir dir;
  ScriptRun run(dir, "");
  // A waypoint between start and end is not looked at.
  const WaypointList chain = chainOf(
      run.platform().store, {at("S", c.n1, c.e1), at("M", 0, int32Max), at("E", c.n2, c.e2)});
  const AreaBounds area = computeMapArea(run.platform(), chain);
  EXPECT_EQ(area.minNorth, c.expected.minNorth);
  EXPECT_EQ(area.maxNorth, c.expected.maxNorth);
  EXPECT_EQ(area.minEast, c.expected.minEast);
  EXPECT_EQ(area.maxEast, c.expected.maxEast);
}

const AreaCase areaCases[] = {
    {"WorkedExampleNorthLonger", 1000, 2000, 1400, 2100, {970, 1432, 1820, 2282}},
    {"EndBeforeStartGivesTheSameArea", 1400, 2100, 1000, 2000, {970, 1432, 1820, 2282}},
    {"EastOnlyTakesTheEastSpanNorth", 5000, 1000, 5000, 1400, {4770, 5232, 970, 1432}},
    {"EqualSpansRecomputeEastAroundItsMidpoint", 0, 0, 3, 3, {0, 3, 0, 4}},
    {"NegativeGridKeepsTheWiderUpperMargin",
     -1400,
     -2100,
     -1000,
     -2000,
     {-1430, -968, -2280, -1818}},
    // A north span of 2.5e9 grid units is beyond 32 bits; the bounds themselves still fit.
    {"FarApartPointsDoNotOverflow",
     -1500000000,
     0,
     1000000000,
     0,
     {-1687500000, 1201562500, -1437500000, 1451562500}},
    {"BoundsBeyond32BitsAreHeldAtTheLimits",
     -2000000000,
     0,
     2000000000,
     10,
     {int32Min, int32Max, int32Min, int32Max}},
    // A longer span of one unit squares the other to nothing on an even midpoint.
    {"OneUnitChainKeepsBothSpansNonZero", 5000, 7000, 5000, 7001, {5000, 5001, 7000, 7001}},
    {"OneUnitChainOnAnOddMidpoint", 5001, 7000, 5001, 7001, {5000, 5002, 7000, 7001}},
};

INSTANTIATE_TEST_SUITE_P(Area, MapArea, ::testing::ValuesIn(areaCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MapArea, StartAndEndOnOneGridPointStopWithTheNoRouteScreen) {
  TempDir dir;
  ScriptRun run(dir, "");
  showTitleBox(run.platform().console);
  const WaypointList chain =
      chainOf(run.platform().store, {at("A", 10, 20), at("X", 500, 600), at("B", 10, 20)});
  try {
    computeMapArea(run.platform(), chain);
    FAIL() << "no stop";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.code, exitNoRoute);
    EXPECT_EQ(end.reason, "no route possible: A and B lie on the same grid point");
  }
  EXPECT_EQ(testing::screenRows(run.machine())[12].substr(9, 61),
            "*** No Route possible between Departure and Destination ! ***");
  EXPECT_EQ(run.machine().text.bells, 1u);
  EXPECT_EQ(run.backend().pausedMilliseconds(), 3000);
}

struct MarkCase {
  const char* name;
  int mapSide;
  Waypoint point;
  double gridUnitsPerNm;
  int x, y, radius;
};

void PrintTo(const MarkCase& c, std::ostream* out) {
  *out << c.name;
}

class ScreenMarks : public ::testing::TestWithParam<MarkCase> {};

// The worked example's area: start N 1000 E 2000, end N 1400 E 2100.
constexpr AreaBounds exampleArea{970, 1432, 1820, 2282};

TEST_P(ScreenMarks, ProjectOntoTheUsableSquare) {
  const MarkCase& c = GetParam();
  TempDir dir;
  ScriptRun run(dir, c.mapSide == 479 ? "screen 640x480\n" : "screen 640x200\n");
  run.platform().surface.enterGraphics();
  ProgramValues values;
  values.mapSide = static_cast<std::int16_t>(c.mapSide);
  values.mapGridUnitsPerNm = c.gridUnitsPerNm;
  const WaypointList chain = chainOf(run.platform().store, {c.point});
  const ScreenMarkList marks = buildScreenMarks(run.platform(), chain, exampleArea, values);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks.front().ident, c.point.ident);
  EXPECT_EQ(marks.front().x, c.x);
  EXPECT_EQ(marks.front().y, c.y);
  EXPECT_EQ(marks.front().radius, c.radius);
}

const MarkCase markCases[] = {
    {"StartOfTheWorkedExample", 479, at("DEP", 1000, 2000), 7.2, 187, 448, 0},
    {"EndOfTheWorkedExample", 479, at("DST", 1400, 2100), 7.2, 290, 33, 0},
    {"NavaidRadiusAt72", 479, at("VOR", 1200, 2050, 40), 7.2, 238, 241, 299},
    {"NavaidRadiusAt74", 479, at("VOR", 1200, 2050, 40), 7.4, 238, 241, 307},
    {"EastOfTheAreaGoesOffScreen", 479, at("FAR", 1200, 2300), 7.2, 642, 241, 0},
    {"ColumnBelow5GoesOffScreen", 479, at("W4", 1200, 1824), 7.2, 642, 241, 0},
    {"Column5Stays", 479, at("W5", 1200, 1825), 7.2, 5, 241, 0},
    {"ColumnSMinus5Stays", 479, at("E474", 1200, 2277), 7.2, 474, 241, 0},
    {"ColumnBeyondSMinus5GoesOffScreen", 479, at("E475", 1200, 2278), 7.2, 642, 241, 0},
    {"Row5Stays", 479, at("N5", 1427, 2050), 7.2, 238, 5, 0},
    {"RowAbove5GoesBelowTheMap", 479, at("N4", 1428, 2050), 7.2, 238, 482, 0},
    {"RowSMinus15Stays", 479, at("S464", 984, 2050), 7.2, 238, 464, 0},
    {"RowInTheScaleStripGoesBelowTheMap", 479, at("S466", 983, 2050), 7.2, 238, 482, 0},
    {"FarPointsDoNotWrapOntoTheMap", 479, at("OUT", -2000000000, 1000000000), 7.2, 642, 482, 0},
    {"StartInTheScaleStripOfA199Map", 199, at("DEP", 1000, 2000), 7.2, 78, 202, 0},
    {"EndOnA199Map", 199, at("DST", 1400, 2100), 7.2, 121, 14, 0},
    {"NavaidOnA199Map", 199, at("VOR", 1200, 2050, 40), 7.2, 99, 100, 124},
};

INSTANTIATE_TEST_SUITE_P(Projection, ScreenMarks, ::testing::ValuesIn(markCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenMarkList, OneMarkPerWaypointInChainOrder) {
  TempDir dir;
  ScriptRun run(dir, "");
  run.platform().surface.enterGraphics();
  ProgramValues values;
  values.mapSide = 479;
  const WaypointList chain =
      chainOf(run.platform().store, {at("DEP", 1000, 2000), at("VOR", 1200, 2050, 40),
                                     at("DEP", 1200, 2300), at("DST", 1400, 2100)});
  const ScreenMarkList marks = buildScreenMarks(run.platform(), chain, exampleArea, values);
  std::string order;
  for (const ScreenMark& m : marks) order += m.ident.str() + " ";
  EXPECT_EQ(order, "DEP VOR DEP DST ");
}

TEST(ScreenMarkList, RangeBeyondTheMarkWidthIsHeldAtItsLimit) {
  TempDir dir;
  ScriptRun run(dir, "");
  ProgramValues values;
  values.mapSide = 479;
  const WaypointList chain = chainOf(run.platform().store, {at("BIG", 5000, 7000, 32767)});
  const ScreenMarkList marks =
      buildScreenMarks(run.platform(), chain, AreaBounds{5000, 5001, 7000, 7001}, values);
  EXPECT_EQ(marks.front().radius, std::numeric_limits<std::int16_t>::max());
}

TEST(ScreenMarkList, FullStoreStopsWithTheMapsMemoryMessage) {
  TempDir dir;
  ScriptRun run(dir, "");
  Platform& platform = run.platform();
  showTitleBox(platform.console);
  platform.surface.enterGraphics();
  ProgramValues values;
  values.mapSide = 479;
  const WaypointList chain = chainOf(platform.store, {at("A", 1000, 2000), at("B", 1400, 2100)});
  ASSERT_TRUE(platform.store.take(platform.store.freeBytes()));
  try {
    buildScreenMarks(platform, chain, exampleArea, values);
    FAIL() << "no stop";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.code, exitNoMemory);
  }
  EXPECT_FALSE(run.machine().graphics);
  EXPECT_EQ(testing::screenRows(run.machine())[9].substr(8, 63), memoryMessageMaps);
}

TEST(MapSheets, TheFirstSheetIsNavaidListAndTheLastIsTheNewest) {
  RecordStore store;
  WaypointList navaidList = makeRecordList<Waypoint>(store);
  WaypointList later = makeRecordList<Waypoint>(store);
  MapSheetList sheets = createSheetList(navaidList);
  ASSERT_EQ(sheets.chains.size(), 1u);
  EXPECT_EQ(&lastSheetStart(sheets), &navaidList);
  sheets.chains.push_back(&later);
  EXPECT_EQ(&lastSheetStart(sheets), &later);
}

TEST(MapSheets, SelectSheetWalksTheSheetsThenSetsTheEndFlagForGood) {
  RecordStore store;
  std::list<WaypointList> chains;
  MapSheetList sheets;
  for (int i = 0; i < 3; ++i)
    sheets.chains.push_back(&chains.emplace_back(makeRecordList<Waypoint>(store)));

  struct Step {
    std::uint8_t n;
    WaypointList* chain;
    bool endFlag;
  };
  const Step steps[] = {{1, sheets.chains[0], false}, {2, sheets.chains[1], false},
                        {3, sheets.chains[2], false}, {4, nullptr, true},
                        {1, nullptr, true},           {2, nullptr, true}};
  bool endFlag = false;
  for (const Step& step : steps) {
    EXPECT_EQ(selectSheet(step.n, sheets, endFlag), step.chain) << int(step.n);
    EXPECT_EQ(endFlag, step.endFlag) << int(step.n);
  }
}

TEST(MapSheets, SelectSheetCountsBeyond255Sheets) {
  RecordStore store;
  std::list<WaypointList> chains;
  MapSheetList sheets;
  for (int i = 0; i < 256; ++i)
    sheets.chains.push_back(&chains.emplace_back(makeRecordList<Waypoint>(store)));
  bool endFlag = false;
  EXPECT_EQ(selectSheet(1, sheets, endFlag), sheets.chains[0]);
  EXPECT_EQ(selectSheet(255, sheets, endFlag), sheets.chains[254]);
  EXPECT_FALSE(endFlag);
  // After 255 maps the 8-bit map number wraps to 0: that ends the design instead of walking on.
  EXPECT_EQ(selectSheet(0, sheets, endFlag), nullptr);
  EXPECT_TRUE(endFlag);
}

}  // namespace
}  // namespace wayplan
