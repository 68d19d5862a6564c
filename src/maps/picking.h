#pragma once

#include <cstdint>

#include "data/records.h"
#include "flow/program_values.h"
#include "maps/map_types.h"
#include "platform/platform.h"

namespace wayplan {

// Collects the waypoints the user picks on one map, with the mouse or the keyboard cross-hair.
WaypointList pickWaypoints(Platform& platform, const ProgramValues& values,
                           const ScreenMarkList& marks, CrossHair& crossHair);

// Adds the picks of map n to the designed route.
void appendPicked(Platform& platform, std::uint8_t mapNumber, const WaypointList& picked,
                  WaypointList& designedRoute);

}  // namespace wayplan
