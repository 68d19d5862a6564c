#pragma once

#include <vector>

#include "data/map_bounds.h"
#include "data/records.h"
#include "platform/fixed_text.h"
#include "platform/platform.h"

namespace wayplan {

// Scans the scenery files for navaids inside `area` (appended to navaidList, which holds the
// departure and the destination) and ILS stations near the destination (returned), shows the
// progress screen, and runs the clean-up.
IlsList scanScenery(Platform& platform, const std::vector<LineText>& sceneryFiles,
                    const AreaBounds& area, WaypointList& navaidList);

}  // namespace wayplan
