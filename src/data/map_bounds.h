#pragma once

#include <cstdint>

namespace wayplan {

// The square area of one map (first: of the whole flight), in grid units.
struct AreaBounds {
  std::int32_t minNorth = 0;
  std::int32_t maxNorth = 0;
  std::int32_t minEast = 0;
  std::int32_t maxEast = 0;
};

}  // namespace wayplan
