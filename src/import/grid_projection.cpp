#include "import/grid_projection.h"

#include <cmath>
#include <numbers>

namespace wayplan {

namespace {

constexpr double degree = std::numbers::pi / 180;

// The scale at the edge over the scale at the centre: 2 / (1 + cos c).
double edgeGrowth(double radiusNm) {
  return 2 / (1 + std::cos(radiusNm / GridProjection::earthRadiusNm));
}

double balancedScale(double radiusNm) {
  return 2 / (1 + edgeGrowth(radiusNm));
}

}  // namespace

GridProjection::GridProjection(GeoPoint centre, double radiusNm)
    : GridProjection(centre, balancedScale(radiusNm), radiusNm) {}

GridProjection::GridProjection(GeoPoint centre, double scale, double radiusNm)
    : centre_(centre),
      scale_(scale),
      radiusNm_(radiusNm),
      sinCentre_(std::sin(centre.latitude * degree)),
      cosCentre_(std::cos(centre.latitude * degree)) {}

GridPoint GridProjection::toGrid(GeoPoint point) const {
  const double lat = point.latitude * degree;
  const double dLon = (point.longitude - centre_.longitude) * degree;
  const double sinLat = std::sin(lat), cosLat = std::cos(lat);
  const double cosDLon = std::cos(dLon);
  const double k = 2 * scale_ / (1 + sinCentre_ * sinLat + cosCentre_ * cosLat * cosDLon);
  const double x = earthRadiusNm * k * cosLat * std::sin(dLon);
  const double y = earthRadiusNm * k * (cosCentre_ * sinLat - sinCentre_ * cosLat * cosDLon);
  return {gridCentre + y * gridUnitsPerNm, gridCentre + x * gridUnitsPerNm};
}

GeoPoint GridProjection::toGeo(GridPoint point) const {
  const double x = (point.east - gridCentre) / gridUnitsPerNm;
  const double y = (point.north - gridCentre) / gridUnitsPerNm;
  const double rho = std::hypot(x, y);
  if (rho == 0) return centre_;
  const double c = 2 * std::atan(rho / (2 * earthRadiusNm * scale_));
  const double sinC = std::sin(c), cosC = std::cos(c);
  const double lat = std::asin(cosC * sinCentre_ + y * sinC * cosCentre_ / rho);
  const double lon = std::atan2(x * sinC, rho * cosCentre_ * cosC - y * sinCentre_ * sinC);
  double longitude = centre_.longitude + lon / degree;
  if (longitude > 180) longitude -= 360;
  if (longitude < -180) longitude += 360;
  return {lat / degree, longitude};
}

double GridProjection::convergence(GeoPoint point) const {
  constexpr double step = 1e-4;  // degrees of latitude, about 11 m
  const GeoPoint ahead{point.latitude + step, point.longitude};
  const GeoPoint behind{point.latitude - step, point.longitude};
  const GridPoint a = toGrid(ahead), b = toGrid(behind);
  return std::atan2(a.east - b.east, a.north - b.north) / degree;
}

double GridProjection::scaleAt(double distanceNm) const {
  return scale_ * edgeGrowth(distanceNm);
}

double GridProjection::worstScaleError() const {
  return std::max(std::fabs(scale_ - 1), std::fabs(scaleAt(radiusNm_) - 1));
}

bool GridProjection::radiusFits(double radiusNm) {
  if (!(radiusNm > 0)) return false;
  const double c = radiusNm / earthRadiusNm;
  if (c >= std::numbers::pi / 2) return false;
  const double rho = 2 * earthRadiusNm * balancedScale(radiusNm) * std::tan(c / 2) * gridUnitsPerNm;
  // A unit to spare on each side for the rounding to whole grid units.
  return gridCentre - rho >= lowestCoordinate + 1 && gridCentre + rho <= highestCoordinate - 1;
}

int GridProjection::largestRadiusNm() {
  int low = 1, high = 5000;
  while (high - low > 1) {
    const int middle = (low + high) / 2;
    (radiusFits(middle) ? low : high) = middle;
  }
  return low;
}

double greatCircleNm(GeoPoint a, GeoPoint b) {
  const double lat1 = a.latitude * degree, lat2 = b.latitude * degree;
  const double dLat = lat2 - lat1, dLon = (b.longitude - a.longitude) * degree;
  const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                   std::cos(lat1) * std::cos(lat2) * std::sin(dLon / 2) * std::sin(dLon / 2);
  return 2 * GridProjection::earthRadiusNm * std::asin(std::min(1.0, std::sqrt(h)));
}

}  // namespace wayplan
