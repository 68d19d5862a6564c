#pragma once

#include <cstdint>

#include "data/records.h"
#include "platform/platform.h"

namespace wayplan {

void fuelEstimate(Platform& platform, const WaypointList& designedRoute,
                  std::int32_t totalDistance);

}  // namespace wayplan
