// Placeholder until this phase is built.
#include "report/geometry.h"

namespace wayplan {
std::int32_t distanceNm(double, double, double, double) { return 0; }
std::int16_t magneticBearing(double, double, double, double, double) { return 0; }
}  // namespace wayplan
