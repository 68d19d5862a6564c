#pragma once

#include <cstdint>

#include "platform/record_store.h"
#include "values/fixed_text.h"

namespace wayplan {

// An airport, a radio navaid or a point of the designed route. The list link is the list
// itself (RecordList), so there is no `next` field; record identity is the list node.
struct Waypoint {
  AirwayId airway;  // the user's airway ID of the leg that starts here; "*" marks a duplicate
  Ident ident;      // navaid: three characters and two blanks; airport: see the airport list
  double frequency = 0.0;  // MHz; exactly 0.0 for an airport
  double variation = 0.0;  // degrees, 0 <= value < 360
  std::int32_t north = 0;
  std::int32_t east = 0;
  std::int16_t radialOut = 0;
  std::int16_t radialIn = 0;
  std::int32_t legDistance = 0;  // 32 bits: far-apart points must not wrap
  std::int16_t range = 0;        // nautical miles; 0 for an airport
  std::int32_t height = 0;       // wide enough for every height word and airport line

  bool isAirport() const { return frequency == 0.0; }
};

// An ILS transmitter near the destination.
struct IlsStation {
  Ident ident;  // four ID characters and a blank
  double frequency = 0.0;
  double slope = 0.0;
  double direction = 0.0;  // 9999 when the scenery gives none
  std::int16_t range = 28;
  std::int32_t north = 0;
  std::int32_t east = 0;
  std::int32_t touchdownNorth = 0;
  std::int32_t touchdownEast = 0;
  char dme = 'N';  // 'Y' or 'N'; '*' marks a duplicate during the clean-up
};

using WaypointList = RecordList<Waypoint>;
using IlsList = RecordList<IlsStation>;

}  // namespace wayplan
