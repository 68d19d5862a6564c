#pragma once

#include <cstdint>

#include "data/records.h"
#include "platform/platform.h"

namespace wayplan {

inline constexpr const char* listingFileName = "wayplan.lst";
inline constexpr const char* logFileName = "wayplan.log";

// The route listing: the route table with its total distance, then the ILS stations near the
// destination. Shown on the whole screen, pausing for a key before route rows 21, 41, ... and
// after each table; written as it goes to wayplan.lst (created anew) and wayplan.log (appended).
// The log is opened first, so that a run which cannot open it leaves an earlier listing intact.
// No stop of its own: a file that cannot be opened or written ends the run as a run-time error.
void writeRouteListing(Platform& platform, const IlsList& ilsList,
                       const WaypointList& designedRoute, std::int32_t totalDistance);

}  // namespace wayplan
