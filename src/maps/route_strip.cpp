#include "maps/route_strip.h"

#include <string_view>

#include "values/geometry.h"
#include "values/text_format.h"

namespace wayplan {

namespace {

const Waypoint* findNavaid(const WaypointList* navaids, const Ident& ident) {
  if (navaids == nullptr) return nullptr;
  for (const Waypoint& w : *navaids)
    if (w.ident == ident) return &w;
  return nullptr;
}

std::string pointedText(const Waypoint* navaid, const Ident& ident, bool offMap) {
  std::string text = trimmedIdent(ident);
  if (offMap) text += ", off map";
  if (navaid == nullptr || navaid->isAirport()) return text;
  text += " " + fixedPoint(navaid->frequency, 2, 0);
  if (navaid->range > 0) text += " " + integerText(navaid->range) + " nm";
  return text;
}

std::string legText(const Waypoint& from, const Waypoint& to) {
  const double fromNorth = from.north, fromEast = from.east;
  const double toNorth = to.north, toEast = to.east;
  const std::int32_t distance = distanceNm(fromNorth, toNorth, fromEast, toEast);
  const int bearing = magneticBearing(toNorth, fromNorth, toEast, fromEast, from.variation);
  std::string degrees = integerText(bearing);
  degrees.insert(0, degrees.size() < 3 ? 3 - degrees.size() : 0, '0');
  return integerText(distance) + " nm " + degrees + "\u00B0";
}

}  // namespace

std::string trimmedIdent(const Ident& ident) {
  std::string_view text = ident.view();
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

std::string stripKeys(bool mouseWording) {
  return mouseWording ? "/ ID: pick by ID  Backspace: take back  # or middle button: leave map"
                      : "/ ID: pick by ID  Backspace: take back";
}

RouteStrip makeRouteStrip(const StripFacts& facts) {
  RouteStrip strip;
  strip.mapNumber = facts.mapNumber;
  strip.mapCount = facts.mapCount;
  std::vector<Ident> route;
  if (facts.designed != nullptr)
    for (const Waypoint& w : *facts.designed) route.push_back(w.ident);
  auto from = facts.picks.begin();
  if (from != facts.picks.end() && !route.empty() && route.back() == facts.startIdent &&
      *from == facts.startIdent)
    ++from;
  route.insert(route.end(), from, facts.picks.end());
  for (const Ident& ident : route) strip.route.push_back(trimmedIdent(ident));
  if (facts.pointed != nullptr) {
    const Ident& ident = facts.pointed->ident;
    const Waypoint* to = findNavaid(facts.navaids, ident);
    strip.pointed = pointedText(to, ident, facts.pointedOffMap);
    if (!route.empty() && route.back() != ident && to != nullptr)
      if (const Waypoint* last = findNavaid(facts.navaids, route.back()))
        strip.leg = legText(*last, *to);
  }
  strip.keys = stripKeys(facts.mouseWording);
  return strip;
}

}  // namespace wayplan
