#include "import/route_export.h"

#include <charconv>
#include <cstdio>

#include "import/text_fields.h"

namespace wayplan {

namespace {

constexpr std::string_view routeHeading =
    " Airway:  Nav-Aid:   Freq.:  Radial: Distance: Range:  North:   East: Height:";
// Columns of a route row: airway 8, navaid 10, frequency 9 characters; none of their cells can
// be wider than its column.
constexpr std::size_t identColumn = 8, identWidth = 10, frequencyColumn = 18, frequencyWidth = 9;

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool isDashLine(std::string_view line) {
  return line.size() >= 80 && line.find_first_not_of('-') == std::string_view::npos;
}

template <class Number>
bool readNumber(std::string_view text, Number& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::optional<RoutePoint> routeRow(std::string_view line) {
  if (line.size() < frequencyColumn + frequencyWidth) return std::nullopt;
  RoutePoint point;
  point.ident = std::string(trimmed(line.substr(identColumn, identWidth)));
  const std::string_view frequency = trimmed(line.substr(frequencyColumn, frequencyWidth));
  if (!frequency.empty()) {
    double value = 0;
    if (!readNumber(frequency, value)) return std::nullopt;
    point.frequency = value;
  }
  Fields f;
  splitFields(line.substr(frequencyColumn + frequencyWidth), f);
  if (f.size() < 3 || point.ident.empty()) return std::nullopt;
  std::int32_t height = 0;
  if (!readNumber(f[f.size() - 3], point.north) || !readNumber(f[f.size() - 2], point.east) ||
      !readNumber(f[f.size() - 1], height))
    return std::nullopt;
  return point;
}

std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string xmlEscaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string degrees(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", value);
  return text;
}

}  // namespace

std::optional<std::vector<RoutePoint>> lastRouteOf(std::string_view text) {
  const std::vector<std::string_view> lines = linesOf(text);
  std::optional<std::vector<RoutePoint>> last;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != routeHeading || i + 1 >= lines.size() || !isDashLine(lines[i + 1])) continue;
    std::vector<RoutePoint> route;
    std::size_t k = i + 2;
    bool whole = false;
    for (; k < lines.size(); ++k) {
      if (isDashLine(lines[k])) {
        whole = true;
        break;
      }
      const auto point = routeRow(lines[k]);
      if (!point) break;
      route.push_back(*point);
    }
    if (whole && route.size() >= 2) last = std::move(route);
    i = k;
  }
  return last;
}

std::string gpxRoute(const std::vector<RoutePoint>& route, const GridProjection& projection) {
  std::string gpx;
  gpx += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  gpx +=
      "<gpx version=\"1.1\" creator=\"wayplan-export\" "
      "xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
  gpx += "  <rte>\n";
  gpx += "    <name>" + xmlEscaped(route.front().ident + " to " + route.back().ident) + "</name>\n";
  for (const RoutePoint& point : route) {
    const GeoPoint geo =
        projection.toGeo({static_cast<double>(point.north), static_cast<double>(point.east)});
    gpx += "    <rtept lat=\"" + degrees(geo.latitude) + "\" lon=\"" + degrees(geo.longitude) +
           "\">\n";
    gpx += "      <name>" + xmlEscaped(point.ident) + "</name>\n";
    if (point.frequency) {
      char text[32];
      std::snprintf(text, sizeof text, "%.2f MHz", *point.frequency);
      gpx += "      <desc>" + std::string(text) + "</desc>\n";
    }
    gpx += "    </rtept>\n";
  }
  gpx += "  </rte>\n";
  gpx += "</gpx>\n";
  return gpx;
}

}  // namespace wayplan
