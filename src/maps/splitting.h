#pragma once

#include "data/records.h"
#include "maps/map_types.h"
#include "platform/platform.h"
#include "screens/program_values.h"

namespace wayplan {

// The split question below the help panel; returns the split flag. nodeId holds endIdent on
// entry and the keyed node ID after a yes. It returns only once nodeId names a mark of the map
// and a waypoint of `chain` after its first (there is nothing to cut at the start point), so the
// question is asked again for any other ID. '#' ends the program with exit code 0.
bool askSplit(Platform& platform, const ScreenMarkList& marks, const WaypointList& chain,
              const ProgramValues& values, Ident& nodeId);

// Cuts the last sheet at the node: the last sheet ends at it, a new last sheet starts there and
// runs over all other waypoints to the old end. An ID that no waypoint after the sheet's first
// carries leaves the sheets as they are.
void splitSheet(Platform& platform, const Ident& nodeId, MapSheetList& sheets);

}  // namespace wayplan
