#include "report/route_legs.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "platform/colours.h"
#include "screens/text_screens.h"
#include "values/geometry.h"

namespace wayplan {

namespace {

using Point = WaypointList::iterator;

bool samePoint(const Waypoint& a, const Waypoint& b) {
  return a.ident == b.ident && a.frequency == b.frequency && a.height == b.height;
}

// Unlinks repeated stations in passes until one pass finds none; the first of each run stays.
void removeRepeatedPoints(WaypointList& route) {
  for (bool unlinked = true; unlinked;) {
    unlinked = false;
    for (Point r = route.begin(); r != route.end() && std::next(r) != route.end(); ++r) {
      const Point q = std::next(r);
      if (samePoint(*r, *q)) {
        route.erase(q);
        unlinked = true;
      }
    }
  }
}

void showExitBar(Console& console) {
  showKeyBar(console, 20, 31, "Exit with Ctrl-Break...");
  console.setTextColor(colour::yellow);
  console.setTextBackground(colour::blue);
}

Ident askWhichToKeep(Console& console, const Ident& first, const Ident& second) {
  console.gotoXY(5, 3);
  console.write("Select ");
  console.write(first.view());
  console.write(" or ");
  console.write(second.view());
  console.write(": ");
  const std::string answer = console.readLine(Ident::capacity);
  console.gotoXY(5, 3);
  console.write(std::string(48, ' '));
  return Ident(upperAscii(Ident(answer).padded().view()));
}

// Makes the first later point that is neither station the successor of `kept`.
void skipBothStations(WaypointList& route, Point kept, const Ident& a, const Ident& b) {
  Point t = std::next(kept);
  while (t != route.end() && (t->ident == a || t->ident == b)) ++t;
  route.erase(std::next(kept), t);
}

// A route that runs r, q and straight back to r's station: the user keeps r or q.
void resolveOutAndBack(Console& console, WaypointList& route) {
  for (Point r = route.begin(); r != route.end() && std::next(r) != route.end(); ++r) {
    const Point q = std::next(r);
    const Point s = std::next(q);
    if (s == route.end() || s->ident != r->ident) continue;
    const Ident rIdent = r->ident;
    const Ident qIdent = q->ident;
    if (askWhichToKeep(console, rIdent, qIdent) == qIdent)
      skipBothStations(route, q, rIdent, qIdent);
    else
      skipBothStations(route, r, rIdent, qIdent);
  }
}

void askRouteIds(Console& console, WaypointList& route) {
  for (Point r = route.begin(); r != route.end() && std::next(r) != route.end(); ++r) {
    const Point q = std::next(r);
    console.gotoXY(5, 3);
    console.write("Route ID for ");
    console.write(r->ident.view());
    console.write(" to ");
    console.write(q->ident.view());
    console.write(" (<CR> for none) :  ");
    const int x = console.whereX();
    r->airway = upperAscii(console.readLine(AirwayId::capacity));
    console.gotoXY(x, console.whereY() - 1);
    console.write(std::string(8, ' '));
  }
  console.gotoXY(5, 3);
  console.write(std::string(64, ' '));
}

}  // namespace

void refreshRoutePoints(const WaypointList& navaidList, WaypointList& designedRoute) {
  for (Waypoint& r : designedRoute) {
    for (const Waypoint& s : navaidList) {
      if (s.ident != r.ident) continue;
      r.frequency = s.frequency;
      r.variation = s.variation;
      r.north = s.north;
      r.east = s.east;
      r.radialOut = s.radialOut;
      r.radialIn = s.radialIn;
      r.legDistance = s.legDistance;
      r.range = s.range;
      r.height = s.height;
      break;
    }
  }
}

void askAirways(Platform& platform, WaypointList& designedRoute) {
  Console& console = platform.console;
  removeRepeatedPoints(designedRoute);
  showExitBar(console);
  resolveOutAndBack(console, designedRoute);
  askRouteIds(console, designedRoute);
}

std::int32_t computeLegs(WaypointList& designedRoute) {
  // Summed wide and held at the largest 32-bit value, so that no route wraps to a negative total.
  std::int64_t totalDistance = 0;
  for (Point r = designedRoute.begin();
       r != designedRoute.end() && std::next(r) != designedRoute.end(); ++r) {
    const Waypoint& q = *std::next(r);
    const double rNorth = r->north, rEast = r->east, qNorth = q.north, qEast = q.east;
    r->legDistance = distanceNm(rNorth, qNorth, rEast, qEast);
    r->radialOut = magneticBearing(qNorth, rNorth, qEast, rEast, r->variation);
    r->radialIn = magneticBearing(rNorth, qNorth, rEast, qEast, q.variation);
    totalDistance = std::min<std::int64_t>(totalDistance + r->legDistance, INT32_MAX);
  }
  return static_cast<std::int32_t>(totalDistance);
}

}  // namespace wayplan
