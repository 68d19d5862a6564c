#include <gtest/gtest.h>

#include <random>
#include <set>

#include "data/cleanup.h"

namespace wayplan {
namespace {

struct Rec {
  const char* ident;
  std::int32_t north, east;
  double frequency = 0.0;  // 0.0: an airport
  double variation = 0.0;
};

class CleanupTest : public ::testing::Test {
 protected:
  RecordStore store;

  WaypointList list(std::initializer_list<Rec> recs) {
    WaypointList l = makeRecordList<Waypoint>(store);
    for (const Rec& r : recs) {
      Waypoint w;
      w.ident = r.ident;
      w.north = r.north;
      w.east = r.east;
      w.frequency = r.frequency;
      w.variation = r.variation;
      w.range = r.frequency == 0.0 ? 0 : 40;
      l.push_back(w);
    }
    return l;
  }

  static std::vector<std::string> idents(const WaypointList& l) {
    std::vector<std::string> result;
    for (const Waypoint& w : l) result.push_back(w.ident.str());
    return result;
  }
};

TEST_F(CleanupTest, AirportsTakeTheVariationOfTheNearestOtherRecord) {
  WaypointList l = list({{"XDEP ", 0, 0},
                         {"XDST ", 1000, 0},
                         {"FAR  ", 0, 500, 110.0, 3.0},
                         {"NR1  ", 0, 100, 111.0, 5.0},
                         {"NR2  ", 100, 0, 112.0, 7.0},  // as near as NR1, comes later
                         {"DS1  ", 1000, 90, 113.0, 9.0}});
  cleanNavaidList(l);
  EXPECT_DOUBLE_EQ(l.front().variation, 5.0);
  EXPECT_DOUBLE_EQ(l.back().variation, 9.0);
}

TEST_F(CleanupTest, AirportNearestToTheOtherAirport) {
  // The destination's nearest record is the departure, which has just received 4.0.
  WaypointList l = list({{"XDEP ", 0, 0}, {"XDST ", -100, 0}, {"NV1  ", 0, 72, 110.0, 4.0}});
  cleanNavaidList(l);
  EXPECT_DOUBLE_EQ(l.front().variation, 4.0);
  EXPECT_DOUBLE_EQ(l.back().variation, 4.0);

  // Only the two airports: both keep 0 and their order.
  WaypointList two = list({{"XDEP ", 0, 0, 0.0, 0.0}, {"XDST ", 10, 0}});
  cleanNavaidList(two);
  EXPECT_EQ(idents(two), (std::vector<std::string>{"XDEP ", "XDST "}));
  EXPECT_DOUBLE_EQ(two.back().variation, 0.0);
}

TEST_F(CleanupTest, NothingWithin32000MilesLeavesTheVariation) {
  WaypointList l = list({{"XDEP ", 0, 0, 0.0, 2.0}, {"XDST ", 0, 240000, 0.0, 1.0}});
  cleanNavaidList(l);
  EXPECT_DOUBLE_EQ(l.front().variation, 2.0);  // 33333 nm apart
  EXPECT_DOUBLE_EQ(l.back().variation, 1.0);
}

TEST_F(CleanupTest, RepeatedNavaidIdsKeepTheFirst) {
  WaypointList l = list({{"XDEP ", 0, 0},
                         {"XDST ", 1000, 0},
                         {"AAA  ", 10, 10, 110.0},
                         {"BBB  ", 20, 20, 111.0},
                         {"AAA  ", 30, 30, 112.0},
                         {"AAA  ", 40, 40, 113.0}});
  cleanNavaidList(l);
  EXPECT_EQ(idents(l), (std::vector<std::string>{"XDEP ", "AAA  ", "BBB  ", "XDST "}));
  EXPECT_DOUBLE_EQ(std::next(l.begin())->frequency, 110.0);
  for (const Waypoint& w : l) EXPECT_TRUE(w.airway.empty());
}

TEST_F(CleanupTest, NavaidsBearingTheAirportIdsTakeTheirPlaces) {
  WaypointList l = list({{"KLM  ", 0, 0},
                         {"ZRV  ", 1000, 0},
                         {"ZRV  ", 990, 5, 115.5, 6.0},
                         {"MID  ", 500, 0, 110.0},
                         {"KLM  ", 3, 4, 113.9, 2.0}});
  cleanNavaidList(l);
  EXPECT_EQ(idents(l), (std::vector<std::string>{"KLM  ", "MID  ", "ZRV  "}));
  const Waypoint& departure = l.front();
  EXPECT_DOUBLE_EQ(departure.frequency, 113.9);  // the navaid with all its fields
  EXPECT_EQ(departure.north, 3);
  EXPECT_EQ(departure.range, 40);
  EXPECT_DOUBLE_EQ(departure.variation, 2.0);
  EXPECT_DOUBLE_EQ(l.back().frequency, 115.5);
  EXPECT_EQ(l.back().north, 990);
}

// Many navaids from a small pool of idents, some differing only in length or in trailing
// blanks, some assigned over a longer ident: the first of each ident stays, in list order.
TEST_F(CleanupTest, ManyRepeatedIdentsKeepTheFirstOfEachInOrder) {
  static constexpr std::string_view pool[] = {"AB",  "AB ", "AB  ",  "ab",  "A",   "",
                                              "ABC", "BAC", "ZZZZZ", "Z Z", "0@Z", "9  9 "};
  std::mt19937_64 random(7);
  WaypointList l = list({{"XDEP ", 0, 0}, {"XDST ", 1000, 0}});
  std::vector<std::pair<std::string, double>> expected{{"XDEP ", 0.0}};
  std::set<std::string> seen;
  for (int i = 0; i < 200000; ++i) {
    const std::string ident = i % 1000 == 999 ? ("N" + std::to_string(i)).substr(0, 5)
                                              : std::string(pool[random() % std::size(pool)]);
    Waypoint w;
    // Half of them over a longer text first: characters beyond the length must not count.
    if (random() % 2) w.ident = "QQQQQ";
    w.ident = ident;
    w.frequency = 100.0 + i;
    w.north = 10;
    l.push_back(w);
    if (seen.insert(w.ident.str()).second) expected.emplace_back(w.ident.str(), w.frequency);
  }
  expected.emplace_back("XDST ", 0.0);
  cleanNavaidList(l);
  ASSERT_EQ(l.size(), expected.size());
  std::size_t i = 0;
  for (const Waypoint& w : l) {
    EXPECT_EQ(w.ident.str(), expected[i].first) << i;
    EXPECT_DOUBLE_EQ(w.frequency, expected[i].second) << i;
    EXPECT_TRUE(w.airway.empty()) << i;
    ++i;
  }
}

TEST_F(CleanupTest, AirportAndNavaidOfOneIdAreNoDuplicates) {
  // Step 2 leaves both; step 4 then lets the navaid replace the airport.
  WaypointList l = list({{"KLM  ", 0, 0}, {"XDST ", 1000, 0}, {"KLM  ", 3, 4, 113.9}});
  cleanNavaidList(l);
  EXPECT_EQ(idents(l), (std::vector<std::string>{"KLM  ", "XDST "}));
  EXPECT_DOUBLE_EQ(l.front().frequency, 113.9);
}

TEST_F(CleanupTest, DestinationGoesLast) {
  WaypointList l =
      list({{"XDEP ", 0, 0}, {"XDST ", 1000, 0}, {"N1N  ", 1, 1, 110.0}, {"N2N  ", 2, 2, 111.0}});
  cleanNavaidList(l);
  EXPECT_EQ(idents(l), (std::vector<std::string>{"XDEP ", "N1N  ", "N2N  ", "XDST "}));
}

TEST_F(CleanupTest, IlsStationsKeepTheFirstOfEachId) {
  IlsList l = makeRecordList<IlsStation>(store);
  const std::pair<const char*, char> stations[] = {
      {"IAB1 ", 'N'}, {"IAB2 ", 'Y'}, {"IAB1 ", 'Y'}, {"IAB1 ", 'Y'}};
  for (const auto& [ident, dme] : stations) {
    IlsStation s;
    s.ident = ident;
    s.dme = dme;
    l.push_back(s);
  }
  cleanIlsList(l);
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l.front().ident.view(), "IAB1 ");
  EXPECT_EQ(l.front().dme, 'N');
  EXPECT_EQ(l.back().ident.view(), "IAB2 ");
}

}  // namespace
}  // namespace wayplan
