#pragma once

#include <cstdint>

#include "data/records.h"
#include "platform/platform.h"

namespace wayplan {

// The route's legs, after the design and on the text screen below the title box. Its only stop
// is Ctrl-Break.

// Gives every route point the frequency, variation, position, radials, leg distance, range and
// height of the first navaidList record with its ID; a point with no such record stays as it is.
void refreshRoutePoints(const WaypointList& navaidList, WaypointList& designedRoute);
// Drops repeated stations (same ID, frequency and height, one after the other) and asks, for a
// route that runs r, q and back to r's ID, which of r and q to keep: q's ID keeps q, any other
// answer r, and the stations of both IDs right after the one kept are dropped. Then asks the
// airway of every leg (upper-cased, <CR> for none) into its first point.
void askAirways(Platform& platform, WaypointList& designedRoute);
// Sets each point's leg distance and its outbound and inbound magnetic radials towards the next
// point (the last point keeps its own); returns the total distance in nautical miles, held at
// INT32_MAX.
std::int32_t computeLegs(WaypointList& designedRoute);

}  // namespace wayplan
