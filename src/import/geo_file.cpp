#include "import/geo_file.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "import/text_fields.h"

namespace wayplan {

namespace {

std::string number(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

bool readNumber(std::string_view text, double& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string geoFileText(const GridProjection& projection, std::string_view around) {
  std::string text;
  text += "# How the grid of this world lies on the earth (wayplan-import).\n";
  text += "# Stereographic on a sphere of " + number(GridProjection::earthRadiusNm, 4) +
          " nm, 7.2 grid units to the nm, the centre at grid north 16512, east 16512.\n";
  text += "projection stereographic\n";
  text += "centre " + number(projection.centre().latitude, 8) + " " +
          number(projection.centre().longitude, 8) + "\n";
  text += "scale " + number(projection.scale(), 10) + "\n";
  text += "radius " + number(projection.radiusNm(), 1) + "\n";
  text += "around " + std::string(around) + "\n";
  return text;
}

namespace {

struct GeoLines {
  bool stereographic = false, centre = false, scale = false, radius = false;
  GeoPoint centrePoint;
  double scaleFactor = 1, radiusNm = 0;

  // One "key value" line; the error for a line that is wrong, else "".
  std::string take(const Fields& f) {
    if (f[0] == "projection") {
      stereographic = f.size() == 2 && f[1] == "stereographic";
      return stereographic ? "" : "expected \"projection stereographic\"";
    }
    if (f[0] == "centre") {
      centre = f.size() == 3 && readNumber(f[1], centrePoint.latitude) &&
               readNumber(f[2], centrePoint.longitude) && std::fabs(centrePoint.latitude) <= 90 &&
               std::fabs(centrePoint.longitude) <= 180;
      return centre ? "" : "expected \"centre LATITUDE LONGITUDE\" in degrees";
    }
    if (f[0] == "scale") {
      scale =
          f.size() == 2 && readNumber(f[1], scaleFactor) && scaleFactor > 0.5 && scaleFactor < 2;
      return scale ? "" : "expected \"scale FACTOR\" near 1";
    }
    if (f[0] == "radius") {
      radius = f.size() == 2 && readNumber(f[1], radiusNm) && radiusNm > 0;
      return radius ? "" : "expected \"radius NM\"";
    }
    return "";
  }
};

}  // namespace

GeoFile parseGeoFile(std::string_view text) {
  GeoLines geo;
  Fields f;
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    splitFields(line, f);
    if (f.empty() || f[0].front() == '#') continue;
    const std::string error = geo.take(f);
    if (!error.empty()) return {std::nullopt, "line " + std::to_string(lineNumber) + ": " + error};
  }
  if (!geo.stereographic || !geo.centre || !geo.scale || !geo.radius)
    return {std::nullopt, "expected the lines projection, centre, scale and radius"};
  return {GridProjection(geo.centrePoint, geo.scaleFactor, geo.radiusNm), {}};
}

}  // namespace wayplan
