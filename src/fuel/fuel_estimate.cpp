// Placeholder until this phase is built.
#include "fuel/fuel_estimate.h"
#include "platform/program_end.h"

namespace wayplan {
[[noreturn]] static void notBuilt(const char* what) { throw RuntimeFault{38, std::string(what) + " is not built yet"}; }
void fuelEstimate(Platform&, const WaypointList&, std::int32_t) { notBuilt("fuelEstimate"); }
}  // namespace wayplan
