#pragma once

#include <cstdint>

namespace wayplan {

struct GeoPoint {
  double latitude = 0;   // degrees, north positive
  double longitude = 0;  // degrees, east positive
};

struct GridPoint {
  double north = 0;
  double east = 0;
};

// The flat scenery grid laid on the sphere: a stereographic projection centred on the area,
// 7.2 grid units to the nautical mile, the centre at grid (16512, 16512).
// Stereographic is conformal, so at every point the grid is the true map turned by one angle
// (the grid's convergence) and scaled by one factor: a station's radial is the grid bearing less
// its variation when the convergence is folded into the variation, and distances are off only
// by the scale. The scale is balanced over the radius (too small at the centre by as much as
// it is too large at the edge), which keeps it within 0.4 % over 600 nm.
class GridProjection {
 public:
  static constexpr double earthRadiusNm = 6371.0 / 1.852;
  static constexpr double gridUnitsPerNm = 7.2;
  static constexpr double gridCentre = 16512;
  // The grid coordinates every record holds whole: 256 to 32767.
  static constexpr double lowestCoordinate = 256;
  static constexpr double highestCoordinate = 32767;

  GridProjection() : GridProjection({0, 0}, 600) {}
  // Balanced over radiusNm around the centre.
  GridProjection(GeoPoint centre, double radiusNm);
  // As recorded: the centre and the scale at the centre.
  GridProjection(GeoPoint centre, double scale, double radiusNm);

  GridPoint toGrid(GeoPoint point) const;
  GeoPoint toGeo(GridPoint point) const;
  // The grid bearing of true north at the point, degrees clockwise: what a true bearing there
  // gains on the grid.
  double convergence(GeoPoint point) const;
  // The scale factor at an angular distance from the centre (1 = true).
  double scaleAt(double distanceNm) const;

  GeoPoint centre() const { return centre_; }
  double scale() const { return scale_; }
  double radiusNm() const { return radiusNm_; }
  // The most a distance within the radius is off, as a fraction.
  double worstScaleError() const;

  // Whether the whole radius lands on grid coordinates the records hold.
  static bool radiusFits(double radiusNm);
  // The largest such radius, whole nautical miles.
  static int largestRadiusNm();

 private:
  GeoPoint centre_;
  double scale_;
  double radiusNm_;
  double sinCentre_, cosCentre_;
};

// The great-circle distance in nautical miles between two points on the same sphere.
double greatCircleNm(GeoPoint a, GeoPoint b);

}  // namespace wayplan
