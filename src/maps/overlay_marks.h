#pragma once

#include <vector>

#include "maps/map_types.h"
#include "platform/overlay.h"
#include "platform/surface.h"

namespace wayplan {

// Whether the map parks a mark outside the square it draws (its column or row moved beyond
// the edge), so that neither its dot nor its label can be seen.
inline bool parkedOffMap(const ScreenMark& mark, int mapSide) {
  return mark.x < 0 || mark.y < 0 || mark.x > mapSide || mark.y > mapSide;
}

// A mark as the map drew it, for the overlay: its dot, and its label where the map wrote one
// (the first mark's always); an off-map mark carries its label too, so that it can be named.
// `first` says whether it is the list's first mark.
CurrentMark overlayMark(const ScreenMark& mark, bool first, const Surface& surface, int mapSide);

// Every mark of the list, in list order.
std::vector<CurrentMark> overlayMarks(const ScreenMarkList& marks, const Surface& surface,
                                      int mapSide);

}  // namespace wayplan
