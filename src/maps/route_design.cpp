// Placeholder until this phase is built.
#include "maps/route_design.h"
#include "platform/program_end.h"

namespace wayplan {
[[noreturn]] static void notBuilt(const char* what) { throw RuntimeFault{38, std::string(what) + " is not built yet"}; }
AreaBounds computeFlightArea(Platform&, const WaypointList&) { notBuilt("computeFlightArea"); }
WaypointList designRoute(Platform&, ProgramValues&, WaypointList&) { notBuilt("designRoute"); }
}  // namespace wayplan
