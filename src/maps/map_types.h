#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "data/map_bounds.h"
#include "data/records.h"
#include "platform/surface.h"

namespace wayplan {

// A waypoint placed on the current map, in chain order.
struct ScreenMark {
  Ident ident;
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::int16_t radius = 0;
};

using ScreenMarkList = RecordList<ScreenMark>;

// A map's start and end point: the idents of the first and the last mark of its list as it came
// to be drawn, before the repeat rule dropped any.
struct MapEnds {
  Ident start;
  Ident end;
};

// The map sheets of the route design, in creation order and numbered from 1. Sheet 1's chain is
// navaidList itself; the chains that splits build belong to the sheet list.
struct MapSheetList {
  std::vector<WaypointList*> chains;    // chains[i] is the chain of sheet i + 1
  std::list<WaypointList> ownedChains;  // chains of the sheets after the first
};

// The keyboard cross-hair: the pixels under its two lines, as they were before they were drawn.
struct CrossHair {
  Image columnImage;
  Image rowImage;
};

}  // namespace wayplan
