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

// Adds the picks of map n to the designed route. Map 1 starts the route. A later map's first
// pick (its start point) takes the place of the route's last point only when that point is the
// same junction, so a map left short of its end point loses none of its picks. A map with no
// picks changes nothing, and picks that meet a still empty route are all appended.
void appendPicked(Platform& platform, std::uint8_t mapNumber, const Ident& startIdent,
                  const WaypointList& picked, WaypointList& designedRoute);

// At the end of the design: the route runs from the departure to the destination, whichever
// maps were left early, so the report describes the flight it is headed with.
void completeRoute(Platform& platform, const Ident& departure, const Ident& destination,
                   WaypointList& designedRoute);

}  // namespace wayplan
