#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/program_end.h"
#include "report/route_legs.h"
#include "screens/text_screens.h"
#include "support/harness.h"

namespace wayplan {
namespace {

using testing::ScriptRun;
using testing::TempDir;

// A route point by what tells one station from another: its ident, frequency (0 for an airport)
// and height.
struct StationPoint {
  const char* ident;
  double frequency = 116.8;
  std::int32_t height = 0;
};

WaypointList makeRoute(RecordStore& store, const std::vector<StationPoint>& points) {
  WaypointList route = makeRecordList<Waypoint>(store);
  for (const StationPoint& point : points) {
    Waypoint w;
    w.ident = point.ident;
    w.frequency = point.frequency;
    w.height = point.height;
    EXPECT_TRUE(appendRecord(route, w));
  }
  return route;
}

std::vector<std::string> identsOf(const WaypointList& route) {
  std::vector<std::string> idents;
  for (const Waypoint& w : route) idents.push_back(w.ident.str());
  return idents;
}

// Runs askAirways over `script` and checks that it read exactly the keys of the script.
void runAskAirways(const TempDir& dir, const std::string& script, WaypointList& route,
                   ScriptRun*& runOut, std::unique_ptr<ScriptRun>& holder) {
  holder = std::make_unique<ScriptRun>(dir, script);
  runOut = holder.get();
  showTitleBox(holder->platform().console);
  askAirways(holder->platform(), route);
  EXPECT_EQ(holder->backend().eventsLeft(), 0u) << "keys left unread";
}

std::string enters(std::size_t n) {
  std::string script;
  for (std::size_t i = 0; i < n; ++i) script += "line\n";
  return script;
}

TEST(RefreshRoutePoints, CopiesTheFirstNavaidWithTheSameIdent) {
  RecordStore store;
  WaypointList navaids = makeRecordList<Waypoint>(store);
  Waypoint first;
  first.ident = "ADM  ";
  first.frequency = 116.8;
  first.variation = 340.5;
  first.north = 100;
  first.east = -200;
  first.radialOut = 1;
  first.radialIn = 2;
  first.legDistance = 3;
  first.range = 130;
  first.height = 429;
  first.airway = "NAVAID";
  Waypoint later = first;
  later.frequency = 117.0;
  later.north = 999;
  Waypoint shorter = first;
  shorter.ident = "ADM";  // not equal: trailing blanks count
  shorter.north = 555;
  appendRecord(navaids, shorter);
  appendRecord(navaids, first);
  appendRecord(navaids, later);

  WaypointList route = makeRecordList<Waypoint>(store);
  Waypoint picked;
  picked.ident = "ADM  ";
  picked.airway = "V23";
  Waypoint unknown;
  unknown.ident = "#";
  unknown.north = 42;
  appendRecord(route, picked);
  appendRecord(route, unknown);

  refreshRoutePoints(navaids, route);

  const Waypoint& r = route.front();
  EXPECT_EQ(r.ident.str(), "ADM  ");
  EXPECT_EQ(r.airway.str(), "V23");
  EXPECT_EQ(r.frequency, 116.8);
  EXPECT_EQ(r.variation, 340.5);
  EXPECT_EQ(r.north, 100);
  EXPECT_EQ(r.east, -200);
  EXPECT_EQ(r.radialOut, 1);
  EXPECT_EQ(r.radialIn, 2);
  EXPECT_EQ(r.legDistance, 3);
  EXPECT_EQ(r.range, 130);
  EXPECT_EQ(r.height, 429);
  EXPECT_EQ(route.back().ident.str(), "#");
  EXPECT_EQ(route.back().north, 42);
}

struct RepeatCase {
  const char* name;
  std::vector<StationPoint> route;
  std::vector<std::string> expected;
};

class RepeatedPoints : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(RepeatedPoints, LeaveTheFirstOfEachRun) {
  const RepeatCase& c = GetParam();
  TempDir dir;
  RecordStore store;
  WaypointList route = makeRoute(store, c.route);
  std::unique_ptr<ScriptRun> holder;
  ScriptRun* run = nullptr;
  runAskAirways(dir, enters(c.expected.size() - 1), route, run, holder);
  EXPECT_EQ(identsOf(route), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RepeatedPoints,
    ::testing::Values(
        RepeatCase{"NoneRepeated",
                   {{"DEP  ", 0}, {"AAA  "}, {"BBB  "}, {"DST  ", 0}},
                   {"DEP  ", "AAA  ", "BBB  ", "DST  "}},
        RepeatCase{"TwoInARow",
                   {{"DEP  ", 0}, {"AAA  "}, {"AAA  "}, {"DST  ", 0}},
                   {"DEP  ", "AAA  ", "DST  "}},
        RepeatCase{"ThreeInARow",
                   {{"DEP  ", 0}, {"AAA  "}, {"AAA  "}, {"AAA  "}, {"DST  ", 0}},
                   {"DEP  ", "AAA  ", "DST  "}},
        RepeatCase{"FourInARowNeedSeveralPasses",
                   {{"DEP  ", 0}, {"AAA  "}, {"AAA  "}, {"AAA  "}, {"AAA  "}, {"DST  ", 0}},
                   {"DEP  ", "AAA  ", "DST  "}},
        RepeatCase{"TwoRunsAndTheAirports",
                   {{"DEP  ", 0}, {"DEP  ", 0}, {"AAA  "}, {"AAA  "}, {"DST  ", 0}, {"DST  ", 0}},
                   {"DEP  ", "AAA  ", "DST  "}},
        RepeatCase{"OtherHeightIsAnotherStation",
                   {{"DEP  ", 0}, {"AAA  ", 116.8, 10}, {"AAA  ", 116.8, 20}, {"DST  ", 0}},
                   {"DEP  ", "AAA  ", "AAA  ", "DST  "}},
        RepeatCase{"OtherFrequencyIsAnotherStation",
                   {{"DEP  ", 0}, {"AAA  ", 116.8}, {"AAA  ", 116.9}, {"DST  ", 0}},
                   {"DEP  ", "AAA  ", "AAA  ", "DST  "}},
        RepeatCase{"IdentsDifferingInTrailingBlanks",
                   {{"DEP  ", 0}, {"AAA  "}, {"AAA"}, {"DST  ", 0}},
                   {"DEP  ", "AAA  ", "AAA", "DST  "}},
        RepeatCase{"SinglePoint", {{"DEP  ", 0}, {"DEP  ", 0}}, {"DEP  "}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RepeatedPoints, KeepTheFirstRecordOfTheRun) {
  TempDir dir;
  RecordStore store;
  WaypointList route = makeRoute(store, {{"DEP  ", 0}, {"AAA  "}, {"AAA  "}, {"DST  ", 0}});
  const Waypoint* firstA = &*std::next(route.begin());
  std::unique_ptr<ScriptRun> holder;
  ScriptRun* run = nullptr;
  runAskAirways(dir, enters(2), route, run, holder);
  EXPECT_EQ(&*std::next(route.begin()), firstA);
}

struct OutAndBackCase {
  const char* name;
  std::vector<const char*> route;
  std::vector<std::string> answers;  // one per question
  std::vector<std::string> expected;
};

class OutAndBack : public ::testing::TestWithParam<OutAndBackCase> {};

TEST_P(OutAndBack, KeepsTheChosenStation) {
  const OutAndBackCase& c = GetParam();
  TempDir dir;
  RecordStore store;
  std::vector<StationPoint> points;
  for (const char* ident : c.route) points.push_back({ident});
  WaypointList route = makeRoute(store, points);
  std::string script;
  for (const std::string& answer : c.answers) script += "line " + answer + "\n";
  script += enters(c.expected.size() - 1);
  std::unique_ptr<ScriptRun> holder;
  ScriptRun* run = nullptr;
  runAskAirways(dir, script, route, run, holder);
  EXPECT_EQ(identsOf(route), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutAndBack,
    ::testing::Values(
        OutAndBackCase{"AnswerSecond",
                       {"DEP  ", "AAA  ", "BBB  ", "AAA  ", "CCC  ", "DST  "},
                       {"BBB"},
                       {"DEP  ", "AAA  ", "BBB  ", "CCC  ", "DST  "}},
        OutAndBackCase{"AnswerFirst",
                       {"DEP  ", "AAA  ", "BBB  ", "AAA  ", "CCC  ", "DST  "},
                       {"AAA"},
                       {"DEP  ", "AAA  ", "CCC  ", "DST  "}},
        OutAndBackCase{"EmptyAnswerKeepsFirst",
                       {"DEP  ", "AAA  ", "BBB  ", "AAA  ", "CCC  ", "DST  "},
                       {""},
                       {"DEP  ", "AAA  ", "CCC  ", "DST  "}},
        OutAndBackCase{"LowerCaseCountsAsUpper",
                       {"DEP  ", "AAA  ", "BBB  ", "AAA  ", "CCC  ", "DST  "},
                       {"bbb"},
                       {"DEP  ", "AAA  ", "BBB  ", "CCC  ", "DST  "}},
        OutAndBackCase{"TypoKeepsFirst",
                       {"DEP  ", "AAA  ", "BBB  ", "AAA  ", "CCC  ", "DST  "},
                       {"BBX"},
                       {"DEP  ", "AAA  ", "CCC  ", "DST  "}},
        OutAndBackCase{"TwiceBackAndForthAnswerSecond",
                       {"DEP  ", "AAA  ", "BBB  ", "AAA  ", "BBB  ", "CCC  "},
                       {"BBB"},
                       {"DEP  ", "AAA  ", "BBB  ", "CCC  "}},
        OutAndBackCase{"TwiceBackAndForthAnswerFirst",
                       {"DEP  ", "AAA  ", "BBB  ", "AAA  ", "BBB  ", "CCC  "},
                       {"AAA"},
                       {"DEP  ", "AAA  ", "CCC  "}},
        OutAndBackCase{
            "KeptPointBecomesTheLast", {"DEP  ", "AAA  ", "DEP  "}, {"AAA"}, {"DEP  ", "AAA  "}},
        OutAndBackCase{"TwoSeparateDetours",
                       {"DEP  ", "AAA  ", "BBB  ", "AAA  ", "CCC  ", "DDD  ", "CCC  ", "DST  "},
                       {"BBB", "CCC"},
                       {"DEP  ", "AAA  ", "BBB  ", "CCC  ", "DST  "}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OutAndBack, QuestionAndAnswerAreErased) {
  TempDir dir;
  RecordStore store;
  WaypointList route = makeRoute(store, {{"DEP  ", 0}, {"AAA  "}, {"BBB  "}, {"AAA  "}});
  std::unique_ptr<ScriptRun> holder;
  ScriptRun* run = nullptr;
  runAskAirways(dir, "type bbb\ndump asked\nkey <Enter>\n" + enters(2), route, run, holder);
  const std::string asked = dir.read("asked.txt");
  std::vector<std::string> rows;
  for (std::size_t pos = 0, end; (end = asked.find('\n', pos)) != std::string::npos; pos = end + 1)
    rows.push_back(asked.substr(pos, end - pos));
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[7], "    Select AAA   or BBB  : bbb" + std::string(50, ' '));
  const auto screen = testing::screenRows(run->machine());
  EXPECT_EQ(screen[7], std::string(80, ' '));
  EXPECT_EQ(screen[8], std::string(80, ' '));
}

TEST(AirwayIds, AreUpperCasedAndCutAtSix) {
  TempDir dir;
  RecordStore store;
  WaypointList route =
      makeRoute(store, {{"DEP  ", 0}, {"AAA  "}, {"BBB  "}, {"CCC  "}, {"DDD  "}, {"DST  ", 0}});
  route.back().airway = "KEPT";
  const std::vector<std::pair<std::string, std::string>> answers = {
      {"v123abc", "V123AB"}, {"", ""}, {"j5 x", "J5 X"}, {"Q-1.b7", "Q-1.B7"}, {"UL9", "UL9"}};
  std::string script;
  for (const auto& [typed, stored] : answers) script += "line " + typed + "\n";
  std::unique_ptr<ScriptRun> holder;
  ScriptRun* run = nullptr;
  runAskAirways(dir, script, route, run, holder);
  auto point = route.begin();
  for (const auto& [typed, stored] : answers) {
    EXPECT_EQ(point->airway.str(), stored) << "typed '" << typed << "'";
    ++point;
  }
  EXPECT_EQ(route.back().airway.str(), "KEPT") << "the last point has no leg";
}

TEST(AirwayIds, PromptsOverwriteEachOtherAndTheScreenIsLeftClean) {
  TempDir dir;
  RecordStore store;
  WaypointList route = makeRoute(store, {{"XALD ", 0}, {"ADM  "}, {"XBEC ", 0}});
  std::unique_ptr<ScriptRun> holder;
  ScriptRun* run = nullptr;
  runAskAirways(dir, "type v23\ndump first\nkey <Enter>\ntype j1\ndump second\nkey <Enter>\n",
                route, run, holder);
  const std::string first = dir.read("first.txt");
  const std::string second = dir.read("second.txt");
  const auto row = [](const std::string& dump, int n) {
    std::size_t pos = 0;
    for (int i = 0; i < n; ++i) pos = dump.find('\n', pos) + 1;
    return dump.substr(pos, dump.find('\n', pos) - pos);
  };
  EXPECT_EQ(row(first, 7),
            "    Route ID for XALD  to ADM   (<CR> for none) :  v23" + std::string(26, ' '));
  EXPECT_EQ(row(second, 7),
            "    Route ID for ADM   to XBEC  (<CR> for none) :  j1" + std::string(27, ' '));
  EXPECT_EQ(row(second, 8), std::string(80, ' ')) << "the first answer is erased";

  const auto screen = testing::screenRows(run->machine());
  EXPECT_EQ(screen[7], std::string(80, ' '));
  EXPECT_EQ(screen[8], std::string(80, ' '));
  EXPECT_EQ(screen[24], "    Exit with Ctrl-Break...    " + std::string(49, ' '));
  const TextScreen& t = run->machine().text;
  for (int x = 1; x <= 31; ++x) {
    EXPECT_EQ(t.at(x, 25).fg, 0);
    EXPECT_EQ(t.at(x, 25).bg, 7);
  }
  EXPECT_EQ(t.textColor, 14);
  EXPECT_EQ(t.textBackground, 1);
}

TEST(AirwayIds, BreakLeavesTheProgram) {
  TempDir dir;
  RecordStore store;
  WaypointList route = makeRoute(store, {{"XALD ", 0}, {"XBEC ", 0}});
  ScriptRun run(dir, "type v2\nkey <Break>\n");
  try {
    askAirways(run.platform(), route);
    FAIL() << "Ctrl-Break did not end the program";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.code, exitBreak);
  }
}

struct LegSpec {
  std::int32_t north, east;
  double variation;
};

struct LegsCase {
  const char* name;
  std::vector<LegSpec> points;
  std::vector<std::array<std::int32_t, 3>> legs;  // legDistance, radialOut, radialIn
  std::int32_t total;
};

class ComputeLegs : public ::testing::TestWithParam<LegsCase> {};

TEST_P(ComputeLegs, MatchHandComputedValues) {
  const LegsCase& c = GetParam();
  RecordStore store;
  WaypointList route = makeRecordList<Waypoint>(store);
  for (const LegSpec& p : c.points) {
    Waypoint w;
    w.north = p.north;
    w.east = p.east;
    w.variation = p.variation;
    w.radialOut = -7;  // what the last point has must stay
    w.radialIn = -8;
    w.legDistance = 0;
    appendRecord(route, w);
  }
  EXPECT_EQ(computeLegs(route), c.total);
  auto point = route.begin();
  for (const auto& leg : c.legs) {
    EXPECT_EQ(point->legDistance, leg[0]);
    EXPECT_EQ(point->radialOut, leg[1]);
    EXPECT_EQ(point->radialIn, leg[2]);
    ++point;
  }
  if (!route.empty()) {
    EXPECT_EQ(route.back().radialOut, -7);
    EXPECT_EQ(route.back().radialIn, -8);
    EXPECT_EQ(route.back().legDistance, 0);
  }
}

// Distances are hypot / 7.2 rounded; bearings 450 - variation - the angle from the east axis.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComputeLegs,
    ::testing::Values(
        LegsCase{"DueNorth", {{0, 0, 0}, {72, 0, 0}}, {{10, 0, 180}}, 10},
        LegsCase{"DueEastRoundsUp", {{0, 0, 0}, {0, 40, 0}}, {{6, 90, 270}}, 6},
        LegsCase{"DueWestRoundsDown", {{0, 30, 0}, {0, 0, 0}}, {{4, 270, 90}}, 4},
        // 50 units at atan(30/40) = 36.87 degrees: 53.13 out, 233.13 back, 228.13 with 5 east.
        LegsCase{"TriangleWithVariationAtTheFarEnd", {{0, 0, 0}, {30, 40, 5.0}}, {{7, 53, 228}}, 7},
        LegsCase{
            "EachEndUsesItsOwnVariation", {{0, 0, 10.0}, {72, 0, 350.0}}, {{10, 350, 190}}, 10},
        LegsCase{"TotalIsTheSumOfRoundedLegs",
                 {{0, 0, 0}, {0, 40, 0}, {0, 80, 0}, {0, 120, 0}},
                 {{6, 90, 270}, {6, 90, 270}, {6, 90, 270}},
                 18},
        LegsCase{"ShortLegIsZero", {{0, 0, 0}, {3, 0, 0}}, {{0, 0, 180}}, 0},
        LegsCase{"LongLegBeyondSixteenBits", {{0, 0, 0}, {288000, 0, 0}}, {{40000, 0, 180}}, 40000},
        LegsCase{
            "TotalHeldAtTheLargest32BitValue",
            {{-2000000000, 0, 0},
             {2000000000, 0, 0},
             {-2000000000, 0, 0},
             {2000000000, 0, 0},
             {-2000000000, 0, 0}},
            {{555555556, 0, 180}, {555555556, 180, 0}, {555555556, 0, 180}, {555555556, 180, 0}},
            2147483647},
        LegsCase{"SinglePointHasNoLeg", {{5, 5, 0}}, {}, 0}, LegsCase{"EmptyRoute", {}, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wayplan
