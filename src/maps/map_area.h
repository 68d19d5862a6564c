#pragma once

#include <cstdint>

#include "data/map_bounds.h"
#include "data/records.h"
#include "maps/map_types.h"
#include "platform/platform.h"
#include "screens/program_values.h"

namespace wayplan {

// The square area for the chain: only its first and last waypoint are looked at. Stops with the
// no-route screen when both lie on one grid point.
AreaBounds computeMapArea(Platform& platform, const WaypointList& chain);

// One sheet whose chain is navaidList.
MapSheetList createSheetList(WaypointList& navaidList);

// The chain of the last sheet.
WaypointList& lastSheetStart(MapSheetList& sheets);

// The chain of sheet n (counted from 1), or nullptr once endFlag is set (n one past the last
// sheet sets it; once set it stays set).
WaypointList* selectSheet(std::uint8_t n, MapSheetList& sheets, bool& endFlag);

// One mark per waypoint of the chain, in chain order; reads mapSide, maxX and the map scale.
// Stops with the "maps" memory message when the store is full.
ScreenMarkList buildScreenMarks(Platform& platform, const WaypointList& chain,
                                const AreaBounds& area, const ProgramValues& values);

}  // namespace wayplan
