#pragma once

#include "data/map_bounds.h"
#include "data/records.h"
#include "platform/platform.h"
#include "screens/program_values.h"

namespace wayplan {

// Computes the area of the whole flight (stops with the no-route screen when departure and
// destination coincide).
AreaBounds computeFlightArea(Platform& platform, const WaypointList& navaidList);

// The driver's map-splitting loop and route-design loop: from the sheet list on the cleaned
// navaidList to the designed route, graphics mode left at the end with marks and sheets
// released.
WaypointList designRoute(Platform& platform, ProgramValues& values, WaypointList& navaidList);

}  // namespace wayplan
