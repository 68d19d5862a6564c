#pragma once

#include "data/map_bounds.h"
#include "maps/map_types.h"
#include "platform/platform.h"
#include "screens/program_values.h"

namespace wayplan {

// Takes the map's ends from the marks and drops the repeated ones (the repeat rule) before
// anything is drawn, then draws the marks, labels, scale bar and free-bytes line; returns the
// ends. The viewport is left as the map screen, (0, 0)-(maxX, mapSide).
MapEnds drawMap(Platform& platform, const AreaBounds& area, ScreenMarkList& marks,
                const ProgramValues& values);

// Whether the map writes a mark's label in its place: clear of the map's edges (and the scale
// bar below). The first mark's label is written wherever it stands.
inline bool labelFitsMap(const ScreenMark& mark, int mapSide) {
  return mark.x > 5 && mark.y > 5 && mark.x < mapSide - 5 && mark.y < mapSide - 15;
}

// The map's frame, (0, 0)-(mapSide, mapSide) in the current drawing colour.
void drawMapFrame(Surface& surface, int mapSide);

// With a mouse: shows the pointer and moves it onto the start mark (the cross-hair stays
// empty). Without: draws the keyboard cross-hair through the start mark.
CrossHair showStartCursor(Platform& platform, const ProgramValues& values, const Ident& startIdent,
                          const ScreenMarkList& marks);

}  // namespace wayplan
