#pragma once

#include <cmath>
#include <cstdint>

namespace wayplan {

// The scan and the maps round halves to the even neighbour: round(2.5) = 2, round(3.5) = 4.
inline std::int64_t roundHalfEven(double value) {
  return static_cast<std::int64_t>(std::nearbyint(value));
}

// The geometry, the route legs and the fuel model round halves away from zero.
inline std::int64_t roundHalfAway(double value) {
  return static_cast<std::int64_t>(std::round(value));
}

}  // namespace wayplan
