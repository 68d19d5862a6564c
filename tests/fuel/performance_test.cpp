#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuel/performance.h"

namespace wayplan {
namespace {

struct MinimumCase {
  const char* name;
  int level;
  std::int32_t departureHeight, destinationHeight;
  std::int32_t expected;
};

class MinimumDistance : public ::testing::TestWithParam<MinimumCase> {};

TEST_P(MinimumDistance, MatchesTheWorkedFigures) {
  const MinimumCase& c = GetParam();
  EXPECT_EQ(minimumDistance(c.level, c.departureHeight, c.destinationHeight), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MinimumDistance,
    ::testing::Values(MinimumCase{"Level100", 100, 0, 0, 97},
                      MinimumCase{"Level220", 220, 0, 0, 163},
                      MinimumCase{"Level221MeetsTheLowerBranch", 221, 0, 0, 163},
                      MinimumCase{"Level230", 230, 0, 0, 167},
                      MinimumCase{"Level240", 240, 0, 0, 170},
                      MinimumCase{"Level350", 350, 0, 0, 209},
                      MinimumCase{"HighAirportsShortenIt", 240, 500, 300, 168},
                      MinimumCase{"HeightsInHundredsOfFeet", 100, 429, 30, 96}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpeedOfSound, HalvesOfTheQuarterRoundAway) {
  const std::vector<std::pair<int, std::int32_t>> cases = {
      {100, 640}, {110, 637}, {130, 632}, {240, 605}, {350, 577}};
  for (const auto& [level, knots] : cases) EXPECT_EQ(speedOfSound(level), knots) << level;
}

EstimateInput input737(int level, std::int32_t totalDistance) {
  return {*findAircraft("737"), 20000, 0, 0, level, totalDistance, 0, 0};
}

struct SpeedCase {
  const char* name;
  int level;
  std::int32_t departureHeight, destinationHeight;
  const char* speed;
  const char* mach;
};

class CruiseSpeed : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(CruiseSpeed, AndMachText) {
  const SpeedCase& c = GetParam();
  EstimateInput in = input737(c.level, 2000);
  in.departureHeight = c.departureHeight;
  in.destinationHeight = c.destinationHeight;
  const Estimate e = computeEstimate(in);
  EXPECT_EQ(e.speedText, c.speed);
  EXPECT_EQ(e.machText, c.mach);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CruiseSpeed,
    ::testing::Values(SpeedCase{"Level100", 100, 0, 0, "322", "0.50"},
                      SpeedCase{"Level219", 219, 0, 0, "419", "0.69"},
                      SpeedCase{"Level220", 220, 0, 0, "420", "0.69"},
                      SpeedCase{"Level240", 240, 0, 0, "420", "0.69"},
                      SpeedCase{"Level350", 350, 0, 0, "420", "0.73"},
                      SpeedCase{"HighDeparture", 150, 5000, 0, "322", "0.51"},
                      SpeedCase{"DestinationAt22000FeetHasNoDivisor", 200, 0, 22000, "420", "0.68"},
                      SpeedCase{"DestinationAbove22000Feet", 200, 0, 25000, "420", "0.68"}),
    [](const auto& info) { return std::string(info.param.name); });

using Row = std::array<std::string, estimateColumns>;

std::vector<Row> rowsOf(const Estimate& e) {
  std::vector<Row> rows;
  for (const auto& row : e.table) {
    Row texts;
    for (std::size_t i = 0; i < estimateColumns; ++i) texts[i] = row[i].str();
    rows.push_back(texts);
  }
  return rows;
}

TEST(ComputeEstimate, WorkedExampleOfThe737AtLevel240) {
  // 590 nm leaves 420 nm beside the climb and the descent: one hour at 420 knots.
  const Estimate e = computeEstimate(input737(240, 590));
  const std::vector<Row> expected = {
      {"Takeoff:", "9500", "633", "0:02", "0:02"},
      {"Departure:", "2600", "520", "0:06", "0:08"},
      {"Climb:", "6500..4500", "1625", "0:10", "0:18"},
      {"Enroute:", "2968", "5936", "1:00", "1:18"},
      {"Descend:", "1200", "520", "0:13", "1:31"},
      {"Approach:", "2400", "800", "0:10", "1:41"},
      {"Landing:", "3600", "600", "0:05", "1:46"},
      {"Reserve:", "", "5000", "", ""},
  };
  EXPECT_EQ(rowsOf(e), expected);
  EXPECT_EQ(e.speedText, "420");
  EXPECT_EQ(e.machText, "0.69");
  EXPECT_EQ(e.totalFuelText.str(), "15634");
  EXPECT_EQ(e.totalTimeText, "1:46");
}

struct DurationCase {
  const char* name;
  int level;
  std::int32_t totalDistance, departureHeight, destinationHeight;
  const char* climb;
  const char* enroute;
  const char* descend;
};

class PhaseDurations : public ::testing::TestWithParam<DurationCase> {};

TEST_P(PhaseDurations, OfClimbEnrouteAndDescend) {
  const DurationCase& c = GetParam();
  EstimateInput in = input737(c.level, c.totalDistance);
  in.departureHeight = c.departureHeight;
  in.destinationHeight = c.destinationHeight;
  const Estimate e = computeEstimate(in);
  EXPECT_EQ(e.table[2][3].str(), c.climb);
  EXPECT_EQ(e.table[3][3].str(), c.enroute);
  EXPECT_EQ(e.table[4][3].str(), c.descend);
}

// Enroute minutes: Round((total - minimum) / speed x 60); descend: Round((FL - 40 - ha) / 15).
INSTANTIATE_TEST_SUITE_P(
    Cases, PhaseDurations,
    ::testing::Values(
        DurationCase{"QuotientRoundsDown", 240, 600, 0, 0, "0:10", "1:01", "0:13"},   // 61.43
        DurationCase{"QuotientRoundsUp", 240, 605, 0, 0, "0:10", "1:02", "0:13"},     // 62.14
        DurationCase{"JustAboveTheMinimum", 240, 171, 0, 0, "0:10", "0:00", "0:13"},  // 0.14
        DurationCase{"SlowerBelow220", 100, 419, 0, 0, "0:03", "1:00", "0:04"},       // 322 kn
        // 122 nm at 265 knots (27.62) and at 360 knots (20.33)
        DurationCase{"ClimbBelowZeroIsZero", 100, 200, 7000, 0, "0:00", "0:28", "0:04"},
        DurationCase{"DescentBelowZeroIsZero", 100, 200, 0, 7000, "0:03", "0:20", "0:00"},
        DurationCase{"ManyHours", 350, 8609, 0, 0, "0:16", "20:00", "0:21"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ComputeEstimate, ClimbBelowZeroBurnsNothing) {
  EstimateInput in = input737(100, 200);
  in.departureHeight = 7000;
  const Estimate e = computeEstimate(in);
  EXPECT_EQ(e.table[2][2].str(), "0");
  EXPECT_EQ(e.table[2][4].str(), "0:08") << "the clock does not move during the climb";
}

struct FlowCase {
  const char* aircraft;
  int level;
  const char* enrouteFlow;
};

TEST(ComputeEstimate, EnrouteFlowsAtLevels240And350) {
  const FlowCase cases[] = {{"737", 240, "2968"}, {"737", 350, "2500"}, {"320", 240, "3595"},
                            {"320", 350, "2500"}, {"767", 240, "5652"}, {"767", 350, "5300"},
                            {"747", 240, "5357"}, {"747", 350, "4900"}};
  for (const FlowCase& c : cases) {
    const AircraftPerformance aircraft = *findAircraft(c.aircraft);
    const Estimate e =
        computeEstimate({aircraft, aircraft.defaultPayload, 0, 0, c.level, 5000, 0, 0});
    EXPECT_EQ(e.table[3][1].str(), c.enrouteFlow) << c.aircraft << " at " << c.level;
  }
}

TEST(ComputeEstimate, PayloadScalesEveryFlowButTheDescent) {
  EstimateInput in = input737(240, 590);
  in.payload = 40000;  // factor 1 + 20000 / 80000 = 1.25
  const Estimate e = computeEstimate(in);
  const std::vector<std::string> flows = {"11875", "3250", "8125..5625", "3710",
                                          "1200",  "3000", "4500",       ""};
  for (std::size_t i = 0; i < estimateRows; ++i) EXPECT_EQ(e.table[i][1].str(), flows[i]) << i;
  EXPECT_EQ(e.table[0][2].str(), "792");   // 11875 x 2/60 x 2 = 791.67
  EXPECT_EQ(e.table[3][2].str(), "7420");  // the rounded 2968 scaled, then one hour on 2 engines
  EXPECT_EQ(e.table[4][2].str(), "520");
}

TEST(ComputeEstimate, FourEnginesAndTheLargeClimbDivisor) {
  const AircraftPerformance jumbo = *findAircraft("747");
  const Estimate e = computeEstimate({jumbo, 100000, 0, 0, 350, 5000, 0, 0});
  EXPECT_EQ(e.table[2][1].str(), "14400..13000");
  EXPECT_EQ(e.table[2][3].str(), "0:21");  // 310 / 15 = 20.67
  // (1 - 5 x 21 / 300) x (14400 x 4 x 21) / 60
  EXPECT_EQ(e.table[2][2].str(), "13104");
  EXPECT_EQ(e.table[0][2].str(), "2267");  // 17000 x 2/60 x 4 = 2266.67
  EXPECT_EQ(e.table[7][2].str(), "10000");
}

TEST(ComputeEstimate, ClockTimesPassMidnight) {
  EstimateInput in = input737(240, 590);
  in.departureHours = 23;
  in.departureMinutes = 50;
  const Estimate e = computeEstimate(in);
  const std::vector<std::string> times = {"23:52", "23:58", "0:08", "1:08",
                                          "1:21",  "1:31",  "1:36", ""};
  for (std::size_t i = 0; i < estimateRows; ++i) EXPECT_EQ(e.table[i][4].str(), times[i]) << i;
  EXPECT_EQ(e.totalTimeText, "1:46") << "the total counts durations, not clock times";
}

TEST(ComputeEstimate, ClockSubtracts24OnceOnly) {
  EstimateInput in = input737(240, 170 + 420 * 50);  // fifty hours enroute
  in.departureHours = 12;
  const Estimate e = computeEstimate(in);
  EXPECT_EQ(e.table[3][3].str(), "50:00");
  EXPECT_EQ(e.table[3][4].str(), "38:18");  // 12:18 + 50:00 = 62:18, less 24 once
  EXPECT_EQ(e.totalTimeText, "50:46");
}

TEST(ComputeEstimate, TotalFuelKeepsItsFirstSixDigits) {
  const Estimate e = computeEstimate(input737(240, 2000000));
  EXPECT_EQ(e.table[3][3].str(), "4761:30");
  EXPECT_EQ(e.table[3][2].str(), "28264264");
  EXPECT_EQ(e.totalFuelText.str(), "282739");  // of 28273962
}

TEST(FindAircraft, OnlyTheFourExactTexts) {
  for (const char* name : {"737", "747", "767", "320"}) EXPECT_TRUE(findAircraft(name)) << name;
  for (const char* name : {"", "737 ", " 737", "B737", "73", "a320"})
    EXPECT_FALSE(findAircraft(name)) << "'" << name << "'";
  EXPECT_EQ(findAircraft("747")->defaultPayloadText, "100000");
  EXPECT_EQ(findAircraft("320")->defaultPayloadText, "28000");
  EXPECT_EQ(findAircraft("767")->defaultPayloadText, "70000");
}

}  // namespace
}  // namespace wayplan
