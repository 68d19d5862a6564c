#pragma once

#include <cstdint>

#include "data/records.h"
#include "flow/program_values.h"
#include "maps/map_types.h"
#include "platform/platform.h"

namespace wayplan {

// Collects the waypoints the user picks on one map, with the mouse or the keyboard cross-hair,
// in the order of picking. Empty when nothing at all was picked.
WaypointList pickWaypoints(Platform& platform, const ProgramValues& values,
                           const ScreenMarkList& marks, CrossHair& crossHair);

// Adds the picks of map n to the designed route. Map 1 starts the route; a later map's first
// pick (its start point, the end of the map before) replaces the route's last point. A map with
// no picks changes nothing, and picks that meet a still empty route are all appended.
void appendPicked(Platform& platform, std::uint8_t mapNumber, const WaypointList& picked,
                  WaypointList& designedRoute);

}  // namespace wayplan
