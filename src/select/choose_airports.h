#pragma once

#include "data/records.h"
#include "platform/platform.h"

namespace wayplan {

// The selection screen: returns navaidList with copies of the departure and the destination.
// Stops with the "nodes" memory message when the store cannot hold them.
WaypointList chooseAirports(Platform& platform, const WaypointList& airportList);

}  // namespace wayplan
