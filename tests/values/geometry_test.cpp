#include <gtest/gtest.h>

#include "values/geometry.h"

namespace wayplan {
namespace {

TEST(DistanceNm, WholeMilesHalvesAwayFromZero) {
  struct Case {
    const char* name;
    double north1, north2, east1, east2;
    std::int32_t nm;
  };
  const Case cases[] = {
      {"72 units north", 0, 72, 0, 0, 10},
      {"40 units: 5.56 rounds up", 0, 0, 0, 40, 6},
      {"30 units: 4.17 rounds down", 30, 0, 0, 0, 4},
      {"30 north and 40 east", 0, 30, 0, 40, 7},
      {"same place", 500, 500, 700, 700, 0},
      {"3.6 units: half a mile rounds up", 0, 3.6, 0, 0, 1},
      {"beyond 16 bits", -40000, 49200, -40000, 49200, 17521},
      {"far ends of 32-bit coordinates", -2147483648.0, 2147483647.0, 0, 0, 596523235},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(distanceNm(c.north1, c.north2, c.east1, c.east2), c.nm) << c.name;
    EXPECT_EQ(distanceNm(c.north2, c.north1, c.east2, c.east1), c.nm) << c.name << " swapped";
  }
}

TEST(MagneticBearing, QuadrantsVariationAndWrap) {
  struct Case {
    const char* name;
    double dNorth, dEast, variation;
    std::int16_t bearing;
  };
  const Case cases[] = {
      {"north", 100, 0, 0, 0},
      {"east", 0, 100, 0, 90},
      {"south", -100, 0, 0, 180},
      {"west", 0, -100, 0, 270},
      {"north east", 100, 100, 0, 45},
      {"south east", -100, 100, 0, 135},
      {"south west", -100, -100, 0, 225},
      {"north west", 100, -100, 0, 315},
      {"north with 10", 100, 0, 10, 350},
      {"north with 5 wraps", 100, 0, 5.0, 355},
      {"east with 95 wraps", 0, 100, 95.0, 355},
      {"rounded once, after the variation: 44.6 - 0.2", 101.406, 100, 0.2, 44},
      {"just below 360 is 0, never 360", 100, -0.01, 0, 0},
      {"coincident points", 0, 0, 0, 90},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(magneticBearing(1000 + c.dNorth, 1000, 2000 + c.dEast, 2000, c.variation), c.bearing)
        << c.name;
  }
}

TEST(MagneticBearing, ReverseDiffersBy180) {
  for (const auto& [dn, de] :
       {std::pair{120.0, 35.0}, {-7.0, 300.0}, {-50.0, -50.0}, {3.0, -1.0}}) {
    const int there = magneticBearing(dn, 0, de, 0, 3.5);
    const int back = magneticBearing(0, dn, 0, de, 3.5);
    EXPECT_EQ((there - back + 360) % 360, 180) << dn << " " << de;
  }
}

}  // namespace
}  // namespace wayplan
