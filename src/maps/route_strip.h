#pragma once

#include <string>
#include <vector>

#include "data/records.h"
#include "maps/map_types.h"
#include "platform/overlay.h"

namespace wayplan {

// What the route strip of a design map is made from.
struct StripFacts {
  int mapNumber = 0, mapCount = 0;
  const WaypointList* designed = nullptr;  // the route of the maps before this one
  Ident startIdent;                        // this map's start point
  std::vector<Ident> picks;                // this map's picks so far
  const ScreenMark* pointed = nullptr;     // the highlighted or pointed mark, if any
  bool pointedOffMap = false;
  const WaypointList* navaids = nullptr;  // where frequency, range and position are looked up
  bool mouseWording = false;              // the help panel in view has the mouse wording
};

// The route so far joins this map's picks to the route before as appendPicked will: the start
// point is listed once where the route before ends on it. The leg runs from the route's last
// point to the pointed navaid, distance and magnetic bearing as the route listing computes
// them (the variation of the point it starts from).
RouteStrip makeRouteStrip(const StripFacts& facts);

// The extra keys beside the help panel's wording.
std::string stripKeys(bool mouseWording);

// An ident without its trailing blanks.
std::string trimmedIdent(const Ident& ident);

}  // namespace wayplan
