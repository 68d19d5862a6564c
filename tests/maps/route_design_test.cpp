#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "maps/map_area.h"
#include "maps/route_design.h"
#include "platform/model/png.h"
#include "platform/program_end.h"
#include "support/harness.h"

namespace wayplan {
namespace {

using testing::ScriptRun;
using testing::TempDir;

// A small flight from DEP to DST as the clean-up leaves navaidList. A split at XXX gives the
// sheets DEP..XXX (on which CCC and DST lie off the map, south-east) and XXX..DST (on which
// DEP, AAA and BBB lie off it, BBB only to the east).
struct Navaid {
  const char* ident;
  std::int32_t north, east;
  std::int16_t range;
};
constexpr Navaid world[] = {{"DEP  ", 0, 0, 0},      {"AAA  ", 300, 400, 20},
                            {"BBB  ", 600, 300, 20}, {"XXX  ", 500, 700, 10},
                            {"CCC  ", 800, 900, 20}, {"DST  ", 1000, 1000, 0}};

const Navaid& navaid(std::string_view ident) {
  for (const Navaid& n : world)
    if (ident == std::string_view(n.ident).substr(0, ident.size())) return n;
  throw std::logic_error("no such navaid");
}

Waypoint waypointOf(const Navaid& n) {
  Waypoint w;
  w.ident = n.ident;
  w.north = n.north;
  w.east = n.east;
  w.range = n.range;
  w.frequency = n.range == 0 ? 0.0 : 112.3;
  return w;
}

// Where the map from `first` to `last` puts the mark of `ident` (on a 640 x 480 screen).
ScreenMark markOn(std::string_view first, std::string_view last, std::string_view ident) {
  TempDir dir;
  ScriptRun run(dir, "");
  WaypointList chain = makeRecordList<Waypoint>(run.platform().store);
  chain.push_back(waypointOf(navaid(first)));
  chain.push_back(waypointOf(navaid(ident)));
  chain.push_back(waypointOf(navaid(last)));
  ProgramValues values;
  values.mapSide = 479;
  const AreaBounds area = computeMapArea(run.platform(), chain);
  const ScreenMarkList marks = buildScreenMarks(run.platform(), chain, area, values);
  return *std::next(marks.begin());
}

std::string at(std::string_view first, std::string_view last, std::string_view ident, int dx = 0,
               int dy = 0) {
  const ScreenMark m = markOn(first, last, ident);
  return std::to_string(m.x + dx) + " " + std::to_string(m.y + dy);
}

// A pixel of a dump; with `near`, any pixel of the 3 x 3 block around it (for slanted lines).
struct PixelCheck {
  std::string dump;
  int x, y;
  int colour;
  bool near = false;
};

// A whole route design over navaidList, with the dumps the script asks for.
class DesignRun {
 public:
  explicit DesignRun(const std::string& script) : run_(dir_, script) {
    for (const Navaid& n : world) navaidList_.push_back(waypointOf(n));
    values_.mousePresent = resetMouse(run_.platform());
  }

  std::vector<std::string> design() {
    const WaypointList route = designRoute(run_.platform(), values_, navaidList_);
    std::vector<std::string> idents;
    for (const Waypoint& w : route) idents.push_back(w.ident.str().substr(0, 3));
    return idents;
  }

  Raster dump(const std::string& name) const {
    Raster raster;
    EXPECT_TRUE(readPng((dir_.path() / (name + ".png")).string(), raster)) << name;
    return raster;
  }

  ScriptRun& run() { return run_; }
  const ProgramValues& values() const { return values_; }

 private:
  TempDir dir_;
  ScriptRun run_;
  ProgramValues values_;
  WaypointList navaidList_{RecordAllocator<Waypoint>(run_.platform().store)};
};

int countColour(const Raster& raster, int colour, int x1, int y1, int x2, int y2) {
  int count = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) count += raster.at(x, y) == colour;
  return count;
}

const std::string splitAtXxx = "key y\ntype xxx\nkey <Enter>\nkey n\n";

struct RouteCase {
  std::string name;
  std::string script;
  std::vector<std::string> route;
  std::vector<PixelCheck> pixels;
  int mapSide = 479;
};

std::vector<RouteCase> routeCases() {
  // Sheet DEP..XXX: columns DEP 31, BBB 209, AAA 268, XXX 446, CCC 642 (off the map).
  // Sheet XXX..DST: columns XXX 114, CCC 280, DST 363; XXX's row is 448.
  const std::string keyboardSplit =
      splitAtXxx +
      "key <Right>\nkey <Right>\nkey <Enter>\nkey <Enter>\n"  // AAA twice: appended once
      "key <Left>\nkey <Enter>\nkey <Right>\nkey <Enter>\n"   // BBB, AAA again
      "key <Right>\nkey <Enter>\n"                            // XXX
      "key <Right>\nkey <Enter>\ndump offmap\n"               // CCC, off the map
      "key <Left>\nkey <Enter>\nkey #\n"                      // back to XXX, the map's end
      "key <Space>\ndump circle\nkey <Space>\ndump wiped\n"   // XXX's circle on map 2
      "key <Right>\nkey <Enter>\ndump leg\nkey <Right>\nkey <Enter>\nkey #\n";
  const std::string mouseSplit =
      "mouse present\n" + splitAtXxx +
      "dump start1\n"  // the first poll: the pointer stands on DEP
      "move " +
      at("DEP", "XXX", "AAA") + "\npress left\nmove " + at("DEP", "XXX", "BBB") + "\nmove " +
      at("DEP", "XXX", "AAA") + "\nmove " + at("DEP", "XXX", "AAA", 1, 1) + "\nrelease\nmove " +
      at("DEP", "XXX", "XXX", -2, 3) +
      "\npress left\nrelease\n"
      "press right\nrelease\ndump circle\npress right\ndump held\nrelease\n"
      "press right\nrelease\ndump wiped\npress both\nrelease\n"
      // map 2: BBB lies 3 pixels beyond the last column
      "move 639 " +
      std::to_string(markOn("XXX", "DST", "BBB").y - 2) + "\npress left\nrelease\nmove " +
      at("XXX", "DST", "DST") + "\npress left\nrelease\n" + "press both\n";
  const ScreenMark xxx2 = markOn("XXX", "DST", "XXX");
  const ScreenMark xxx1 = markOn("DEP", "XXX", "XXX");
  const ScreenMark dep1 = markOn("DEP", "XXX", "DEP");
  const ScreenMark aaa1 = markOn("DEP", "XXX", "AAA");
  return {
      {"keyboard, no split, 640x350",
       "screen 640x350\nkey n\nkey <Right>\nkey <Right>\nkey <Enter>\nkey <Right>\nkey <Right>\n"
       "key <Enter>\nkey <Right>\nkey <Enter>\nkey #\n",
       {"DEP", "AAA", "CCC", "DST"},
       {},
       349},
      {"keyboard, split at XXX",
       keyboardSplit,
       {"DEP", "AAA", "BBB", "AAA", "XXX", "CCC", "XXX", "CCC", "DST"},
       {{"leg", (xxx2.x + markOn("XXX", "DST", "CCC").x) / 2, xxx2.y, 14}}},
      {"mouse, no split",
       "mouse present\nkey n\ndump start\nmove " + at("DEP", "DST", "XXX") +
           "\npress left\nrelease\nmove " + at("DEP", "DST", "DST") + "\npress left\nrelease\n" +
           "press both\n",
       {"DEP", "XXX", "DST"},
       {}},
      {"mouse, split at XXX",
       mouseSplit,
       {"DEP", "AAA", "BBB", "AAA", "XXX", "BBB", "DST"},
       {{"circle", (dep1.x + aaa1.x) / 2, (dep1.y + aaa1.y) / 2, 14, true},
        {"circle", xxx1.x - xxx1.radius, xxx1.y, 15},
        {"held", xxx1.x - xxx1.radius, xxx1.y, 7},
        {"wiped", xxx1.x - xxx1.radius, xxx1.y, 7}}},
      {"mouse, nothing picked on the first map",
       "mouse present\n" + splitAtXxx + "move 400 400\npress both\nrelease\nmove " +
           at("XXX", "DST", "CCC") + "\npress left\nmove " + at("XXX", "DST", "DST") +
           "\nrelease\npress both\n",
       {"DEP", "XXX", "CCC", "DST"},
       {}},
  };
}

TEST(DesignRoute, DesignsWholeRoutesMapByMap) {
  for (const RouteCase& c : routeCases()) {
    SCOPED_TRACE(c.name);
    DesignRun run(c.script);
    EXPECT_EQ(run.design(), c.route);
    EXPECT_EQ(run.run().backend().eventsLeft(), 0u) << "the script was not used up";
    EXPECT_EQ(run.values().mapSide, c.mapSide);
    EXPECT_FALSE(run.run().machine().graphics);
    for (const PixelCheck& p : c.pixels) {
      const Raster raster = run.dump(p.dump);
      if (raster.pixels.empty()) continue;
      const int d = p.near ? 1 : 0;
      EXPECT_GT(countColour(raster, p.colour, p.x - d, p.y - d, p.x + d, p.y + d), 0)
          << p.dump << " at " << p.x << "," << p.y << " is " << int(raster.at(p.x, p.y));
    }
  }
}

// The keyboard route's key moments: the cross-hair's column off the map is clipped away, and a
// circle drawn by Space is wiped by the next one.
TEST(DesignRoute, KeyboardCircleAndOffMapCrossHair) {
  const RouteCase c = routeCases()[1];
  DesignRun run(c.script);
  run.design();
  const ScreenMark xxx2 = markOn("XXX", "DST", "XXX");
  const Raster circle = run.dump("circle");
  const Raster wiped = run.dump("wiped");
  const Raster offMap = run.dump("offmap");
  ASSERT_FALSE(circle.pixels.empty() || wiped.pixels.empty() || offMap.pixels.empty());
  EXPECT_EQ(circle.at(xxx2.x + xxx2.radius, xxx2.y), 15);
  EXPECT_GT(countColour(circle, 15, 0, 0, 479, 479), 2 * xxx2.radius);
  EXPECT_EQ(countColour(wiped, 15, 0, 0, 479, 479), 0);
  // No brown column stands on the map, only the cross-hair's row, along which every route
  // line of this map runs (only the columns moved).
  const int row = markOn("DEP", "XXX", "DEP").y;
  EXPECT_EQ(countColour(offMap, 6, 1, 5, 478, 5), 0);
  EXPECT_GT(countColour(offMap, 6, 1, row, 478, row) + countColour(offMap, 14, 1, row, 478, row),
            470);
}

TEST(DesignRoute, PointerIsShownWhilePickingAfterAWrongSplitId) {
  DesignRun run(
      "mouse present\nkey y\ntype zzz\nkey <Enter>\nkey y\ntype xxx\nkey <Enter>\n"
      "key n\ndump picking\npress both\nrelease\ndump second\npress both\n");
  // Map 1 ends short of XXX and map 2 at once: the route still runs from DEP over XXX to DST.
  EXPECT_EQ(run.design(), (std::vector<std::string>{"DEP", "XXX", "DST"}));
  EXPECT_EQ(run.run().machine().mouse.visibility, 0);
}

TEST(DesignRoute, HashAtTheSplitQuestionAndBreakWhilePickingEndTheProgram) {
  struct EndCase {
    const char* name;
    const char* script;
    int code;
  };
  const EndCase cases[] = {
      {"hash at the first question", "key #\n", 0},
      {"hash at the question of a later map", "key y\ntype xxx\nkey <Enter>\nkey #\n", 0},
      {"break while picking with the keyboard", "key n\nkey <Right>\nkey <Break>\n", 255},
      {"break on the second map", "key y\ntype xxx\nkey <Enter>\nkey n\nkey #\nkey <Break>\n", 255},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    DesignRun run(c.script);
    try {
      run.design();
      ADD_FAILURE() << "the program went on";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.code, c.code);
    }
    EXPECT_EQ(run.run().backend().eventsLeft(), 0u);
  }
}

}  // namespace
}  // namespace wayplan
