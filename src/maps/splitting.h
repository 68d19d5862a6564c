#pragma once

#include "flow/program_values.h"
#include "maps/map_types.h"
#include "platform/platform.h"

namespace wayplan {

// The split question below the help panel; returns the split flag. nodeId holds endIdent on
// entry and the keyed node ID after a yes. '#' ends the program with exit code 0.
bool askSplit(Platform& platform, const ScreenMarkList& marks, const ProgramValues& values,
              Ident& nodeId);

// Cuts the last sheet at the node: the last sheet ends at it, a new last sheet starts there.
void splitSheet(Platform& platform, const Ident& nodeId, MapSheetList& sheets);

}  // namespace wayplan
