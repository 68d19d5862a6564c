#pragma once

#include <cmath>
#include <cstdint>

namespace wayplan {

// The scan and the maps round halves to the even neighbour: round(2.5) = 2, round(3.5) = 4.
// Below 2^51 in magnitude, adding and taking away 1.5 x 2^52 rounds exactly as nearbyint does
// in the default rounding mode, without a call into the maths library.
inline std::int64_t roundHalfEven(double value) {
  constexpr double shifter = 6755399441055744.0;
  if (std::fabs(value) < 2251799813685248.0)
    return static_cast<std::int64_t>((value + shifter) - shifter);
  return static_cast<std::int64_t>(std::nearbyint(value));
}

// The geometry, the route legs and the fuel model round halves away from zero.
inline std::int64_t roundHalfAway(double value) {
  return static_cast<std::int64_t>(std::round(value));
}

}  // namespace wayplan
