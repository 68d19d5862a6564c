#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "maps/route_strip.h"
#include "platform/record_store.h"

namespace wayplan {
namespace {

Waypoint navaid(const char* ident, double frequency, std::int16_t range, std::int32_t north,
                std::int32_t east, double variation = 0.0) {
  Waypoint w;
  w.ident = Ident(ident).padded();
  w.frequency = frequency;
  w.range = range;
  w.north = north;
  w.east = east;
  w.variation = variation;
  return w;
}

// F an airport; A 72 grid units (10 nm) north of F; B 40 units east of A (6 nm, due east);
// W with a variation of 10 degrees, 72 units north of A.
class RouteStripTest : public ::testing::Test {
 protected:
  RecordStore store;
  WaypointList navaids = makeRecordList<Waypoint>(store);
  WaypointList designed = makeRecordList<Waypoint>(store);
  ScreenMark markA{Ident("A").padded(), 200, 200, 40};
  ScreenMark markB{Ident("B").padded(), 300, 200, 20};
  ScreenMark markF{Ident("F").padded(), 100, 300, 0};
  ScreenMark markQ{Ident("Q").padded(), 150, 150, 0};  // on the map, not in the navaid list

  void SetUp() override {
    navaids.push_back(navaid("F", 0.0, 0, 1000, 2000));
    navaids.push_back(navaid("A", 114.05, 30, 1072, 2000, 10.0));
    navaids.push_back(navaid("B", 109.1, 112, 1072, 2040));
  }
  StripFacts facts(std::vector<const char*> picks, const ScreenMark* pointed) {
    StripFacts f;
    f.mapNumber = 2;
    f.mapCount = 3;
    f.designed = &designed;
    f.startIdent = Ident("A").padded();
    for (const char* p : picks) f.picks.push_back(Ident(p).padded());
    f.pointed = pointed;
    f.navaids = &navaids;
    return f;
  }
};

TEST_F(RouteStripTest, NamesTheMapTheRouteSoFarAndThePointedNavaidWithItsLeg) {
  designed.push_back(navaid("F", 0.0, 0, 0, 0));
  designed.push_back(navaid("A", 0.0, 0, 0, 0));
  struct StripCase {
    const char* name;
    std::vector<const char*> picks;
    const ScreenMark* pointed;
    bool offMap;
    std::vector<std::string> route;
    std::string pointedText, leg;
  };
  const StripCase cases[] = {
      {"the junction listed once; a leg due east",
       {"A"},
       &markB,
       false,
       {"F", "A"},
       "B 109.10 112 nm",
       "6 nm 080\u00B0"},
      {"nothing pointed: no leg", {"A", "B"}, nullptr, false, {"F", "A", "B"}, "", ""},
      {"the leg starts at the last pick, with its variation",
       {"A", "B"},
       &markA,
       false,
       {"F", "A", "B"},
       "A 114.05 30 nm",
       "6 nm 270\u00B0"},
      {"an airport has no frequency; the leg due south under A's variation",
       {"A"},
       &markF,
       false,
       {"F", "A"},
       "F",
       "10 nm 170\u00B0"},
      {"pointing at the last point gives no leg",
       {"A"},
       &markA,
       false,
       {"F", "A"},
       "A 114.05 30 nm",
       ""},
      {"a mark off the map is named so",
       {"A"},
       &markB,
       true,
       {"F", "A"},
       "B, off map 109.10 112 nm",
       "6 nm 080\u00B0"},
      {"a navaid not in the list: its ID only", {"A"}, &markQ, false, {"F", "A"}, "Q", ""},
      {"a start point not picked: the picks appended",
       {"B"},
       nullptr,
       false,
       {"F", "A", "B"},
       "",
       ""},
  };
  for (const StripCase& c : cases) {
    SCOPED_TRACE(c.name);
    StripFacts f = facts(c.picks, c.pointed);
    f.pointedOffMap = c.offMap;
    const RouteStrip strip = makeRouteStrip(f);
    EXPECT_EQ(strip.mapNumber, 2);
    EXPECT_EQ(strip.mapCount, 3);
    EXPECT_EQ(strip.route, c.route);
    EXPECT_EQ(strip.pointed, c.pointedText);
    EXPECT_EQ(strip.leg, c.leg);
  }
}

TEST_F(RouteStripTest, TheKeysFollowTheHelpPanelsWording) {
  StripFacts f = facts({}, nullptr);
  EXPECT_EQ(makeRouteStrip(f).keys, "/ ID: pick by ID  Backspace: take back");
  f.mouseWording = true;
  EXPECT_EQ(makeRouteStrip(f).keys,
            "/ ID: pick by ID  Backspace: take back  # or middle button: leave map");
  EXPECT_TRUE(makeRouteStrip(f).route.empty());
}

}  // namespace
}  // namespace wayplan
