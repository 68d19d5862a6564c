#pragma once

// The listing rows formatted the slow, obvious way (printf for every cell), as an oracle for
// the writer's own formatting.
#include <cstdio>
#include <string>
#include <string_view>

#include "apps/scan_listing.h"
#include "data/scan_core.h"

namespace wayplan::testing {

template <class... Values>
std::string printfText(const char* pattern, Values... values) {
  const int n = std::snprintf(nullptr, 0, pattern, values...);
  if (n <= 0) return {};
  std::string text(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(text.data(), text.size(), pattern, values...);
  text.pop_back();
  return text;
}

inline std::string padRight(std::string_view text, std::size_t width) {
  std::string result(text);
  if (result.size() < width) result.append(width - result.size(), ' ');
  return result;
}

inline std::string referenceRow(ListingStyle style, std::string_view file, std::size_t fileWidth,
                                RecordKind kind, const std::uint8_t* bytes, std::uint64_t offset) {
  std::string kindText, ident, frequency, north, east, range, height, variation;
  std::string touchdownNorth, touchdownEast, slope, direction, dme;
  const auto trimmed = [](std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return std::string(text);
  };
  if (kind == RecordKind::navaid) {
    const Waypoint navaid = decodeNavaid(bytes);
    kindText = "navaid";
    ident = trimmed(navaid.ident.view());
    frequency = printfText("%.2f", navaid.frequency);
    north = std::to_string(navaid.north);
    east = std::to_string(navaid.east);
    range = std::to_string(navaid.range);
    height = std::to_string(navaid.height);
    variation = printfText("%.4f", navaid.variation);
  } else {
    const IlsStation ils = decodeIls(bytes);
    kindText = "ils";
    ident = trimmed(ils.ident.view());
    frequency = printfText("%.2f", ils.frequency);
    north = std::to_string(ils.north);
    east = std::to_string(ils.east);
    range = std::to_string(ils.range);
    touchdownNorth = std::to_string(ils.touchdownNorth);
    touchdownEast = std::to_string(ils.touchdownEast);
    slope = printfText("%.4f", ils.slope);
    direction = printfText("%.4f", ils.direction);
    dme = std::string(1, ils.dme);
  }
  const std::string offsetText = std::to_string(offset);
  std::string row;
  if (style == ListingStyle::csv) {
    row = kindText + ',' + csvField(file) + ',' + offsetText + ',' + csvField(ident) + ',' +
          frequency + ',' + north + ',' + east + ',' + range + ',' + height + ',' + variation +
          ',' + touchdownNorth + ',' + touchdownEast + ',' + slope + ',' + direction + ',' + dme;
  } else {
    row = padRight(kindText, 6) + " " + padRight(file, fileWidth) + " " +
          printfText("%12s %-5s %6s %6s %6s %5s %7s %9s %8s %8s %9s %9s %s", offsetText.c_str(),
                     ident.c_str(), frequency.c_str(), north.c_str(), east.c_str(), range.c_str(),
                     height.c_str(), variation.c_str(), touchdownNorth.c_str(),
                     touchdownEast.c_str(), slope.c_str(), direction.c_str(), dme.c_str());
    while (!row.empty() && row.back() == ' ') row.pop_back();
  }
  return row + '\n';
}

}  // namespace wayplan::testing
