#pragma once

#include <cstdint>

namespace wayplan {

// The program-wide values the driver owns and hands to the phases.
struct ProgramValues {
  bool mousePresent = false;
  double mapGridUnitsPerNm = 7.2;  // 7.4 when the scale setting is '2'
  std::int16_t mapSide = 0;        // largest y coordinate of the graphics mode
  std::int32_t totalDistance = 0;  // 32 bits: a long route never wraps to a negative total
};

}  // namespace wayplan
