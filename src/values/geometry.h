#pragma once

#include <cstdint>

namespace wayplan {

// Whole nautical miles (7.2 grid units each) between (north1, east1) and (north2, east2).
std::int32_t distanceNm(double north1, double north2, double east1, double east2);

// Whole degrees 0-359: the bearing from (northFrom, eastFrom) to (northTo, eastTo) minus the
// variation.
std::int16_t magneticBearing(double northTo, double northFrom, double eastTo, double eastFrom,
                             double variation);

}  // namespace wayplan
