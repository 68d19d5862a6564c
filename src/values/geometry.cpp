#include "values/geometry.h"

#include <cmath>

#include "values/rounding.h"

namespace wayplan {

namespace {

constexpr double gridUnitsPerNm = 7.2;

}  // namespace

std::int32_t distanceNm(double north1, double north2, double east1, double east2) {
  const double dNorth = north1 - north2;
  const double dEast = east1 - east2;
  const double d = std::sqrt(dNorth * dNorth + dEast * dEast);
  return static_cast<std::int32_t>(roundHalfAway(d / gridUnitsPerNm));
}

std::int16_t magneticBearing(double northTo, double northFrom, double eastTo, double eastFrom,
                             double variation) {
  const double dN = northTo - northFrom;
  const double dE = eastTo - eastFrom;
  double a = 0;  // coincident points have no direction; 0 is as good as any
  if (dE == 0) {
    if (dN > 0) a = 90;
    if (dN < 0) a = -90;
  } else {
    const double t = std::atan(std::fabs(dN / dE)) * 180 / 3.141593;
    if (dE > 0) {
      a = dN >= 0 ? t : -t;
    } else {
      a = dN < 0 ? 180 + t : 180 - t;
    }
  }
  const double b = 450 - variation - a;
  std::int64_t r = roundHalfAway(b) % 360;
  if (r < 0) r += 360;
  return static_cast<std::int16_t>(r);
}

}  // namespace wayplan
