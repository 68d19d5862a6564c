#include "maps/map_area.h"

#include <algorithm>
#include <limits>
#include <string>

#include "screens/text_screens.h"
#include "values/rounding.h"

namespace wayplan {

namespace {

// Grid values are carried in 64 bits, so spans and products of any two 32-bit positions are
// exact; only the stored bounds are 32-bit.
std::int32_t toBound(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

struct Span {
  std::int64_t low;
  std::int64_t high;
};

// The longer side's length d, centred on the shorter side's own midpoint.
Span squaredSpan(std::int64_t low, std::int64_t high, std::int64_t d) {
  const auto mid = static_cast<double>(roundHalfEven(static_cast<double>(low + high) / 2.0));
  const double half = static_cast<double>(d) / 2.0;
  return {roundHalfEven(mid - half), roundHalfEven(half + mid)};
}

// The upper margin is taken from the span that already holds the lowered edge.
Span withMargins(Span s) {
  s.low -= roundHalfEven(0.075 * static_cast<double>(s.high - s.low));
  s.high += roundHalfEven(0.075 * static_cast<double>(s.high - s.low));
  return s;
}

// A chain one grid unit long can square its other side to nothing; the projection divides by
// both spans, so each keeps at least one unit.
void storeBounds(Span s, std::int32_t& low, std::int32_t& high) {
  low = toBound(s.low);
  high = toBound(s.high);
  if (high - static_cast<std::int64_t>(low) >= 1) return;
  if (high < std::numeric_limits<std::int32_t>::max())
    high = low + 1;
  else
    low = high - 1;
}

std::int64_t span(std::int32_t low, std::int32_t high) {
  return std::max<std::int64_t>(static_cast<std::int64_t>(high) - low, 1);
}

std::int16_t toPixel(std::int64_t value) {
  return static_cast<std::int16_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

// An ident as the user types it, without its trailing blanks.
std::string trimmedIdent(std::string ident) {
  while (!ident.empty() && ident.back() == ' ') ident.pop_back();
  return ident;
}

}  // namespace

AreaBounds computeMapArea(Platform& platform, const WaypointList& chain) {
  if (chain.empty()) stopNoRoute(platform);
  const Waypoint& first = chain.front();
  const Waypoint& last = chain.back();
  if (first.north == last.north && first.east == last.east)
    stopNoRoute(platform, trimmedIdent(first.ident.str()), trimmedIdent(last.ident.str()));

  Span north{std::min(first.north, last.north), std::max(first.north, last.north)};
  Span east{std::min(first.east, last.east), std::max(first.east, last.east)};
  const std::int64_t northSpan = north.high - north.low;
  const std::int64_t eastSpan = east.high - east.low;
  if (northSpan < eastSpan)
    north = squaredSpan(north.low, north.high, eastSpan);
  else
    east = squaredSpan(east.low, east.high, northSpan);

  AreaBounds area;
  storeBounds(withMargins(north), area.minNorth, area.maxNorth);
  storeBounds(withMargins(east), area.minEast, area.maxEast);
  return area;
}

MapSheetList createSheetList(WaypointList& navaidList) {
  MapSheetList sheets;
  sheets.chains.push_back(&navaidList);
  return sheets;
}

WaypointList& lastSheetStart(MapSheetList& sheets) {
  return *sheets.chains.back();
}

WaypointList* selectSheet(std::uint8_t n, MapSheetList& sheets, bool& endFlag) {
  // Counted in full width: with 255 sheets an 8-bit count would wrap and end the design early;
  // a number outside the list (0 after 255 maps) ends it rather than reading past the list.
  const std::size_t count = sheets.chains.size();
  if (n == 0 || n > count) endFlag = true;
  if (endFlag) return nullptr;
  return sheets.chains[n - 1];
}

ScreenMarkList buildScreenMarks(Platform& platform, const WaypointList& chain,
                                const AreaBounds& area, const ProgramValues& values) {
  const std::int64_t s = values.mapSide;
  const std::int64_t maxX = platform.surface.maxX();
  const auto eastSpan = static_cast<double>(span(area.minEast, area.maxEast));
  const auto northSpan = static_cast<double>(span(area.minNorth, area.maxNorth));

  ScreenMarkList marks = makeRecordList<ScreenMark>(platform.store);
  for (const Waypoint& w : chain) {
    ScreenMark m;
    m.ident = w.ident;

    const std::int64_t product = s * (static_cast<std::int64_t>(w.east) - area.minEast);
    std::int64_t x = roundHalfEven(static_cast<double>(product) / eastSpan);
    if (x < 5 || x > s - 5) x = maxX + 3;
    m.x = toPixel(x);

    const double fromSouth =
        static_cast<double>(static_cast<std::int64_t>(w.north) - area.minNorth);
    std::int64_t y = roundHalfEven(static_cast<double>(s) * (1.0 - fromSouth / northSpan));
    if (y < 5 || y > s - 15) y = s + 3;
    m.y = toPixel(y);

    m.radius = toPixel(roundHalfEven(static_cast<double>(s) * values.mapGridUnitsPerNm *
                                     (static_cast<double>(w.range) / eastSpan)));

    if (!appendRecord(marks, m)) stopFromGraphics(platform, memoryMessageMaps);
  }
  return marks;
}

}  // namespace wayplan
