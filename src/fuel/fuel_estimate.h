#pragma once

#include <cstdint>

#include "data/records.h"
#include "platform/platform.h"

namespace wayplan {

// The fuel estimate, from the title box: reads the IDs and heights of the route's first and
// last points and the total distance, and asks the aircraft, the payload, the departure time and
// the flight level (each again until valid; <CR> takes the default). It writes one estimate block
// for each flight level to the screen, wayplan.lst and wayplan.log (both appended); Page Up and
// Page Down step the level by 10 within 100-350, any other key ends, and a blank line and a rule
// of 80 '*' close the files' part. A level too high for the distance is warned about and asked
// again; at level 100, or on a route without a leg, it shows that no estimate is possible and
// returns without the closing rule. No stop of its own: a file fault ends the run as a run-time
// error.
void fuelEstimate(Platform& platform, const WaypointList& designedRoute,
                  std::int32_t totalDistance);

}  // namespace wayplan
