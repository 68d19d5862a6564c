#pragma once

#include <cstdint>

#include "data/records.h"
#include "platform/platform.h"

namespace wayplan {

void refreshRoutePoints(const WaypointList& navaidList, WaypointList& designedRoute);
void askAirways(Platform& platform, WaypointList& designedRoute);
std::int32_t computeLegs(WaypointList& designedRoute);

}  // namespace wayplan
