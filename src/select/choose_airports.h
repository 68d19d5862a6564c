#pragma once

#include "data/records.h"
#include "platform/platform.h"

namespace wayplan {

// The selection screen: returns navaidList with copies of the departure and the destination.
WaypointList chooseAirports(Platform& platform, const WaypointList& airportList);

}  // namespace wayplan
