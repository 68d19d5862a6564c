#include "maps/map_drawing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/driver.h"
#include "maps/help_panels.h"
#include "maps/map_area.h"
#include "maps/recording_surface.h"
#include "platform/model/png.h"
#include "platform/program_end.h"
#include "support/golden.h"
#include "support/harness.h"

namespace wayplan {
namespace {

using testing::RecordingSurface;
using testing::ScriptRun;
using testing::TempDir;
using Text = RecordingSurface::Text;

// A graphics screen whose surface calls are recorded, with the values the driver sets.
struct MapScreen {
  explicit MapScreen(const std::string& script = "")
      : run(dir, script), surface(run.platform().surface), platform{run.platform().console,
                                                                    surface,
                                                                    run.platform().mouse,
                                                                    run.platform().files,
                                                                    run.platform().clock,
                                                                    run.platform().printer,
                                                                    run.platform().store,
                                                                    run.platform().overlay} {
    surface.enterGraphics();
    values.mapSide = static_cast<std::int16_t>(surface.maxY());
    marks.clear();
  }

  void add(const char* ident, int x, int y) {
    ScreenMark m;
    m.ident = ident;
    m.x = static_cast<std::int16_t>(x);
    m.y = static_cast<std::int16_t>(y);
    marks.push_back(m);
  }

  std::string idents() const {
    std::string text;
    for (const ScreenMark& m : marks) text += m.ident.str() + " ";
    return text;
  }

  // Texts written inside the map square, in order.
  std::vector<Text> labels() const {
    std::vector<Text> result;
    for (const Text& t : surface.texts)
      if (t.viewport == RecordingSurface::Viewport{0, 0, values.mapSide, values.mapSide, true})
        result.push_back(t);
    return result;
  }

  int s() const { return values.mapSide; }

  TempDir dir;
  ScriptRun run;
  RecordingSurface surface;
  Platform platform;
  ProgramValues values;
  ScreenMarkList marks = makeRecordList<ScreenMark>(run.platform().store);
};

constexpr AreaBounds exampleArea{970, 1432, 1820, 2282};

struct RepeatCase {
  const char* name;
  std::vector<const char*> idents;
  const char* kept;
  const char* redHeadLabel;  // the head label, written again in red after all marks
};

void PrintTo(const RepeatCase& c, std::ostream* out) {
  *out << c.name;
}

class RepeatRule : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(RepeatRule, DropsRepeatedEndsButNeverTheStartMark) {
  MapScreen screen;
  int x = 20;
  for (const char* ident : GetParam().idents) screen.add(ident, x += 40, 100);
  const std::string first = GetParam().idents.front();
  const std::string last = GetParam().idents.back();
  const MapEnds ends = drawMap(screen.platform, exampleArea, screen.marks, screen.values);
  EXPECT_EQ(screen.idents(), GetParam().kept);
  EXPECT_EQ(ends.start.str(), first);
  EXPECT_EQ(ends.end.str(), last);
  const auto labels = screen.labels();
  ASSERT_FALSE(labels.empty());
  EXPECT_EQ(labels.back().text, GetParam().redHeadLabel);
  EXPECT_EQ(labels.back().color, 4);
}

const RepeatCase repeatCases[] = {
    {"NoRepeatsKeepsAll", {"A", "X", "B"}, "A X B ", "A"},
    {"StartRepeatedDropsTheFirst", {"A", "X", "A", "B"}, "X A B ", "X"},
    {"EndRepeatedDropsTheSecond", {"A", "B", "X", "B"}, "A X B ", "A"},
    {"BothRepeatedDropsTheFirstTwo", {"A", "B", "X", "A", "B"}, "X A B ", "X"},
    // The literal rule would leave no A here; the later A stays as the start mark.
    {"BothRepeatedKeepsTheOnlyOtherStartMark", {"A", "A", "B", "B"}, "A B B ", "A"},
    {"TwoMarksOfOneIdentKeepOne", {"A", "A"}, "A ", "A"},
};

INSTANTIATE_TEST_SUITE_P(Drawing, RepeatRule, ::testing::ValuesIn(repeatCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MapLabels, OnlyMarksInsideTheLabelSquareAreLabelledAndTheEndsAreRed) {
  MapScreen screen;
  const int s = screen.s();
  screen.add("A", 6, 6);         // start, just inside
  screen.add("W", 5, 100);       // dot only: column 5
  screen.add("C", 100, 100);     // labelled in blue
  screen.add("L", 200, s - 15);  // dot only: in the scale strip
  screen.add("H", 200, s - 16);  // labelled
  screen.add("R", s - 5, 200);   // dot only: right edge
  screen.add("Z", 300, 300);     // end
  drawMap(screen.platform, exampleArea, screen.marks, screen.values);

  struct Expected {
    const char* text;
    int x, y, color;
  };
  const Expected expected[] = {{"A", 14, 8, 4},
                               {"C", 108, 102, 1},
                               {"H", 208, s - 14, 1},
                               {"Z", 308, 302, 4},
                               {"A", 14, 8, 4}};
  const auto labels = screen.labels();
  ASSERT_EQ(labels.size(), std::size(expected));
  for (std::size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(labels[i].text, expected[i].text) << i;
    EXPECT_EQ(labels[i].x, expected[i].x) << i;
    EXPECT_EQ(labels[i].y, expected[i].y) << i;
    EXPECT_EQ(labels[i].color, expected[i].color) << i;
    EXPECT_EQ(labels[i].charSize, 4) << i;
    EXPECT_EQ(labels[i].horizontal, HorizontalJustify::centre) << i;
    EXPECT_EQ(labels[i].vertical, VerticalJustify::top) << i;
  }
}

TEST(MapLabels, TheStartLabelIsWrittenAgainEvenOffTheMap) {
  MapScreen screen;
  screen.add("DEP  ", 642, 100);
  screen.add("DST  ", 300, 300);
  drawMap(screen.platform, exampleArea, screen.marks, screen.values);
  const auto labels = screen.labels();
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0].text, "DST  ");
  EXPECT_EQ(labels[1].text, "DEP  ");
  EXPECT_EQ(labels[1].x, 650);
  EXPECT_EQ(labels[1].y, 102);
}

struct ScaleCase {
  const char* name;
  const char* screenMode;
  std::int32_t width;
  double gridUnitsPerNm;
  const char* text;
};

void PrintTo(const ScaleCase& c, std::ostream* out) {
  *out << c.name;
}

class ScaleBar : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleBar, ShowsTheBarLengthInNauticalMiles) {
  const ScaleCase& c = GetParam();
  MapScreen screen(std::string("screen ") + c.screenMode + "\n");
  screen.values.mapGridUnitsPerNm = c.gridUnitsPerNm;
  screen.add("A", 100, 100);
  screen.add("B", 200, 200);
  drawMap(screen.platform, AreaBounds{0, c.width, -c.width / 2, c.width - c.width / 2},
          screen.marks, screen.values);
  const int s = screen.s();
  const RecordingSurface::Viewport box{s - 115, s - 22, s - 15, s - 12, true};
  const Text* found = nullptr;
  for (const Text& t : screen.surface.texts)
    if (t.viewport == box) found = &t;
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->text, c.text);
  EXPECT_EQ(found->x, 45);
  EXPECT_EQ(found->y, 8);
  EXPECT_EQ(found->horizontal, HorizontalJustify::centre);
  EXPECT_EQ(found->vertical, VerticalJustify::bottom);
  ASSERT_EQ(screen.surface.clears.size(), 1u);
  EXPECT_EQ(screen.surface.clears[0], box);
}

const ScaleCase scaleCases[] = {
    {"Width462At72", "640x480", 462, 7.2, "13 nm"},
    {"Width462At74", "640x480", 462, 7.4, "13 nm"},
    {"TenTimesAsWide", "640x480", 4620, 7.2, "134 nm"},
    {"LongFiguresKeepTheirFirstFourDigits", "640x480", 462000, 7.2, "1339 nm"},
    {"BeyondThirtyTwoBitProducts", "640x480", 2000000000, 7.2, "5799 nm"},
    {"SmallScreen", "640x200", 462, 7.2, "32 nm"},
};

INSTANTIATE_TEST_SUITE_P(Drawing, ScaleBar, ::testing::ValuesIn(scaleCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct FreeBytesCase {
  const char* name;
  std::size_t leftFree;
  const char* text;
};

// The old machine's six digits, and a store far beyond them shown whole.
const FreeBytesCase freeBytesCases[] = {
    {"SixDigits", 300000, "300000 Bytes free"},
    {"BeyondSixDigits", 67000016, "67000016 Bytes free"},
};

class FreeBytes : public ::testing::TestWithParam<FreeBytesCase> {};

TEST_P(FreeBytes, ShowsWhatTheRecordStoreHasLeft) {
  const FreeBytesCase& c = GetParam();
  MapScreen screen;
  screen.add("A", 100, 100);
  screen.add("B", 200, 200);
  RecordStore store(RecordStore::defaultBudget);
  ASSERT_TRUE(store.take(store.freeBytes() - c.leftFree));
  Platform platform{screen.platform.console,
                    screen.platform.surface,
                    screen.platform.mouse,
                    screen.platform.files,
                    screen.platform.clock,
                    screen.platform.printer,
                    store,
                    screen.platform.overlay};
  drawMap(platform, exampleArea, screen.marks, screen.values);
  const int s = screen.s();
  const Text* found = nullptr;
  for (const Text& t : screen.surface.texts)
    if (t.text.find("Bytes free") != std::string::npos) found = &t;
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->text, c.text);
  EXPECT_EQ(found->x, s + 15);
  EXPECT_EQ(found->y, s - 110);
  EXPECT_EQ(found->horizontal, HorizontalJustify::left);
  EXPECT_EQ(found->vertical, VerticalJustify::top);
  EXPECT_EQ(found->viewport, (RecordingSurface::Viewport{0, 0, 639, s, true}));
}

INSTANTIATE_TEST_SUITE_P(Drawing, FreeBytes, ::testing::ValuesIn(freeBytesCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DrawMap, LeavesTheStateTheFrameAndPanelsBuildOn) {
  MapScreen screen;
  screen.add("A", 100, 100);
  screen.add("B", 200, 200);
  drawMap(screen.platform, exampleArea, screen.marks, screen.values);
  EXPECT_EQ(screen.surface.current,
            (RecordingSurface::Viewport{0, 0, screen.surface.maxX(), screen.s(), true}));
  EXPECT_EQ(screen.surface.horizontal, HorizontalJustify::centre);
  EXPECT_EQ(screen.surface.vertical, VerticalJustify::top);
  EXPECT_EQ(screen.surface.color(), 1);
  EXPECT_EQ(screen.surface.background, 7);
}

TEST(DrawMapPixels, DotsScaleBarAndFrameAreBlue) {
  MapScreen screen;
  const int s = screen.s();
  screen.add("A", 100, 120);
  screen.add("B", 5, 200);
  drawMap(screen.platform, exampleArea, screen.marks, screen.values);
  drawMapFrame(screen.surface, s);
  Surface& g = screen.surface;
  for (auto [x, y] : {std::pair{100, 120}, {101, 120}, {100, 121}, {101, 121}, {5, 200}, {6, 201}})
    EXPECT_EQ(g.getPixel(x, y), 1) << x << "," << y;
  for (int x = s - 120; x <= s - 20; ++x) EXPECT_EQ(g.getPixel(x, s - 10), 1) << x;
  for (int y = s - 12; y <= s - 8; ++y) EXPECT_EQ(g.getPixel(s - 120, y), 1) << y;
  // The label box, cleared after the bar is drawn, takes the top pixel of the right tick.
  EXPECT_EQ(g.getPixel(s - 20, s - 12), 7);
  for (int y = s - 11; y <= s - 8; ++y) EXPECT_EQ(g.getPixel(s - 20, y), 1) << y;
  for (int i = 0; i <= s; ++i) {
    EXPECT_EQ(g.getPixel(i, 0), 1) << i;
    EXPECT_EQ(g.getPixel(0, i), 1) << i;
    EXPECT_EQ(g.getPixel(s, i), 1) << i;
  }
}

TEST(StartCursor, WithAMouseMovesThePointerOntoTheStartMark) {
  MapScreen screen("mouse present\n");
  ASSERT_TRUE(resetMouse(screen.platform));
  screen.values.mousePresent = true;
  screen.add("X", 10, 10);
  screen.add("A", 150, 220);
  screen.add("A", 300, 300);
  const auto before = screen.run.machine().raster.pixels;
  const CrossHair crossHair = showStartCursor(screen.platform, screen.values, "A", screen.marks);
  const MouseState& mouse = screen.run.machine().mouse;
  EXPECT_EQ(mouse.visibility, 0);
  EXPECT_EQ(mouse.x, 150);
  EXPECT_EQ(mouse.y, 220);
  EXPECT_TRUE(crossHair.columnImage.pixels.empty());
  EXPECT_TRUE(crossHair.rowImage.pixels.empty());
  EXPECT_EQ(screen.run.machine().raster.pixels, before);
}

TEST(StartCursor, WithoutAMouseDrawsTheCrossHairAndKeepsWhatWasUnderIt) {
  MapScreen screen;
  ASSERT_FALSE(resetMouse(screen.platform));
  const int s = screen.s();
  screen.add("X", 10, 10);
  screen.add("A", 150, 220);
  Surface& g = screen.surface;
  g.putPixel(150, 40, 1);
  g.putPixel(60, 220, 4);
  const CrossHair crossHair = showStartCursor(screen.platform, screen.values, "A", screen.marks);
  EXPECT_EQ(screen.run.machine().mouse.calls, 1u);  // only the reset
  ASSERT_EQ(crossHair.columnImage.width, 1);
  ASSERT_EQ(crossHair.columnImage.height, s + 1);
  ASSERT_EQ(crossHair.rowImage.width, s + 1);
  ASSERT_EQ(crossHair.rowImage.height, 1);
  EXPECT_EQ(crossHair.columnImage.pixels[40], 1);
  EXPECT_EQ(crossHair.rowImage.pixels[60], 4);
  for (int i = 0; i <= s; ++i) {
    EXPECT_EQ(g.getPixel(150, i), 6) << i;
    EXPECT_EQ(g.getPixel(i, 220), 6) << i;
  }
  EXPECT_EQ(g.getPixel(s + 1, 220), 0);
  EXPECT_EQ(g.color(), 6);
}

Waypoint point(const char* ident, std::int32_t north, std::int32_t east, std::int16_t range) {
  Waypoint w;
  w.ident = ident;
  w.north = north;
  w.east = east;
  w.range = range;
  w.frequency = range == 0 ? 0.0 : 112.5;
  return w;
}

// The first map of a small route as the split loop shows it: marks, frame, split panel and the
// keyboard cross-hair. Among the navaids: one west of the label square (dot only), one in the
// scale strip and one east of the area (both off the map).
TEST(GoldenMap, FirstMapOfAFixtureRoute) {
  MapScreen screen;
  Platform& platform = screen.platform;
  WaypointList chain = makeRecordList<Waypoint>(platform.store);
  for (const Waypoint& w : {point("EGLL ", 1000, 2000, 0), point("BIG  ", 1080, 2010, 28),
                            point("OCK  ", 1150, 2120, 40), point("MID  ", 1230, 1960, 35),
                            point("WES  ", 1300, 1825, 30), point("STR  ", 975, 2150, 20),
                            point("FAR  ", 1200, 2400, 40), point("ABB  ", 1330, 2075, 60),
                            point("LFPG ", 1400, 2100, 0)})
    chain.push_back(w);

  const AreaBounds area = computeMapArea(platform, chain);
  screen.marks = buildScreenMarks(platform, chain, area, screen.values);
  const MapEnds ends = drawMap(platform, area, screen.marks, screen.values);
  drawMapFrame(platform.surface, screen.s());
  showSplitHelp(platform.surface, screen.s(), ends.start);
  showStartCursor(platform, screen.values, ends.start, screen.marks);
  EXPECT_TRUE(testing::matchesGolden("tests/golden/maps/first_map_fixture.png",
                                     screen.run.machine().raster));
}

// The whole program on the demo world up to the split question of the first map, from
// Kallmark International to Morrow Bay.
TEST(GoldenMap, FirstMapOfTheDemoRoute) {
  TempDir dir;
  dir.copyFrom(testing::sourceDir() / "examples/demo");
  ScriptRun run(dir, "line xkal\nline xmor\ndump first_map\nkey #\n");
  const RunResult result = run.run();
  ASSERT_EQ(result.exitCode, exitNormal) << result.note;
  Raster dumped;
  ASSERT_TRUE(readPng((dir.path() / "first_map.png").string(), dumped));
  EXPECT_TRUE(testing::matchesGolden("tests/golden/maps/first_map_demo.png", dumped));
}

}  // namespace
}  // namespace wayplan
