// Placeholder until this phase is built.
#include "report/route_legs.h"
#include "platform/program_end.h"

namespace wayplan {
[[noreturn]] static void notBuilt(const char* what) { throw RuntimeFault{38, std::string(what) + " is not built yet"}; }
void refreshRoutePoints(const WaypointList&, WaypointList&) { notBuilt("refreshRoutePoints"); }
void askAirways(Platform&, WaypointList&) { notBuilt("askAirways"); }
std::int32_t computeLegs(WaypointList&) { notBuilt("computeLegs"); }
}  // namespace wayplan
