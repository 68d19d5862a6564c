#pragma once

#include <cstdint>

#include "data/records.h"
#include "maps/map_types.h"
#include "maps/pick_context.h"
#include "platform/platform.h"
#include "screens/program_values.h"

namespace wayplan {

// Collects the waypoints the user picks on one map, with the mouse or the keyboard cross-hair,
// in the order of picking. Empty when nothing at all was picked. With a mouse the keys work as
// well: '#' leaves, a cursor key, <CR> or Space hands the map over to the cross-hair. In both,
// Backspace takes back the last action that picked something after the start point (a click
// that picked two marks is taken back whole) and '/' opens an ID entry whose <CR> picks exactly
// the typed ID's mark. The overlay shows the marks in view, the picked ones, the mark that
// <CR> would pick and the route strip; a click that picks nothing rings the bell.
WaypointList pickWaypoints(Platform& platform, const ProgramValues& values,
                           const ScreenMarkList& marks, CrossHair& crossHair, PickContext& context);
// The same on its own: a fresh context for map 1, which starts at startIdent.
WaypointList pickWaypoints(Platform& platform, const ProgramValues& values, const Ident& startIdent,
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
