#include "import/geo_file.h"

#include <charconv>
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

GeoFile parseGeoFile(std::string_view text) {
  bool stereographic = false, haveCentre = false, haveScale = false, haveRadius = false;
  GeoPoint centre;
  double scale = 1, radius = 0;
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
    const std::string where = "line " + std::to_string(lineNumber) + ": ";
    if (f[0] == "projection") {
      if (f.size() != 2 || f[1] != "stereographic")
        return {std::nullopt, where + "expected \"projection stereographic\""};
      stereographic = true;
    } else if (f[0] == "centre") {
      if (f.size() != 3 || !readNumber(f[1], centre.latitude) ||
          !readNumber(f[2], centre.longitude) || centre.latitude < -90 || centre.latitude > 90 ||
          centre.longitude < -180 || centre.longitude > 180)
        return {std::nullopt, where + "expected \"centre LATITUDE LONGITUDE\" in degrees"};
      haveCentre = true;
    } else if (f[0] == "scale") {
      if (f.size() != 2 || !readNumber(f[1], scale) || !(scale > 0.5 && scale < 2))
        return {std::nullopt, where + "expected \"scale FACTOR\" near 1"};
      haveScale = true;
    } else if (f[0] == "radius") {
      if (f.size() != 2 || !readNumber(f[1], radius) || !(radius > 0))
        return {std::nullopt, where + "expected \"radius NM\""};
      haveRadius = true;
    }
  }
  if (!stereographic || !haveCentre || !haveScale || !haveRadius)
    return {std::nullopt, "expected the lines projection, centre, scale and radius"};
  return {GridProjection(centre, scale, radius), {}};
}

}  // namespace wayplan
