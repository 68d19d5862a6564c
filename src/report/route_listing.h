#pragma once

#include <cstdint>

#include "data/records.h"
#include "platform/platform.h"

namespace wayplan {

inline constexpr const char* listingFileName = "wayplan.lst";
inline constexpr const char* logFileName = "wayplan.log";

void writeRouteListing(Platform& platform, const IlsList& ilsList,
                       const WaypointList& designedRoute, std::int32_t totalDistance);

}  // namespace wayplan
