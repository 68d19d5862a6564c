#pragma once

#include "data/records.h"
#include "platform/surface.h"
#include "values/fixed_text.h"

namespace wayplan {

// What the picking of one map takes from the design loop beyond the map itself.
struct PickContext {
  // This map: its number, from 1, and its start point (the first of its ends).
  int mapNumber = 1;
  Ident startIdent;
  // The map and its help panel as drawn, before the start cursor: Backspace draws the map again
  // from it (nothing is drawn again while it is empty).
  Image mapImage;
  // In and out: buttons pressed before this map started (the map before was left with them,
  // or they were pressed while the keys or the entry had the map) may still be down or not yet
  // seen; the buttons count again once a poll has found them all released. Set whenever a map
  // is left, so no press made on one map acts on the next.
  bool buttonsHeld = false;
  // For the route strip: how many maps there are, the route of the maps before this one and
  // the navaids whose frequency, range and position it shows (none: left out).
  int mapCount = 0;
  const WaypointList* designedRoute = nullptr;
  const WaypointList* navaids = nullptr;
};

}  // namespace wayplan
